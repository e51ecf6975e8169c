// A Prompter for benchmarks: every dialog is cancelled and every question answered Yes, without a sound.
#pragma once

#include "editor/prompter.h"

namespace tessarine::bench {

// Holds no state, so one instance can serve several editors at once, as BM_EditOneFrameOfMany
// does. A benchmark that needs a real answer derives from it and overrides that one method, as
// OpeningPrompter does for the files to open.
class QuietPrompter : public editor::Prompter {
public:
    editor::Answer ask(std::string_view, bool, editor::MessageIcon) override { return editor::Answer::Yes; }
    void tell(std::string_view, editor::MessageIcon, std::string_view) override { }
    // An empty list is how this dialog reports a cancel; the others use nullopt.
    std::vector<std::string> chooseFilesToOpen(std::string_view, std::span<const editor::FileFilter>) override
    {
        return {};
    }
    std::optional<std::string> chooseFileToSave(
        std::string_view, std::span<const editor::FileFilter>, std::string_view) override
    {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(std::string_view, std::string_view) override
    {
        return std::nullopt;
    }
    // Unlike the other optional results here, this one carries a value, 0, so the caller goes on
    // instead of seeing a cancel.
    std::optional<int> choose(std::string_view, std::span<const std::string_view>) override { return 0; }
    // Returns without calling the preview function, so no preview work enters the timings.
    std::optional<editor::AlphaChoice> chooseAlphaFromColor(
        const editor::AlphaChoice&, const editor::PreviewFunction<editor::AlphaChoice>&) override
    {
        return std::nullopt;
    }
    std::optional<editor::ShiftChoice> chooseShift(
        int, int, const editor::PreviewFunction<editor::ShiftChoice>&) override
    {
        return std::nullopt;
    }
    std::optional<frames::Storage> chooseStorage(const frames::Storage&, int, int) override
    {
        return std::nullopt;
    }
    std::optional<frames::SetOptions> chooseSetOptions(
        editor::AssetSetKind, const frames::SetOptions&) override
    {
        return std::nullopt;
    }
    std::optional<editor::ScaleChoice> chooseScaleSizes(const editor::ScaleOffer&) override
    {
        return std::nullopt;
    }
};

} // namespace tessarine::bench
