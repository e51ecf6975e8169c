// The only way the command flows talk to the user: questions, messages and file dialogs.
#pragma once

#include "editor/asset_export.h"
#include "editor/scale_offer.h"
#include "frames/storage.h"

#include "imaging/pixel_ops.h"

#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine::editor {

enum class Answer { Yes, No, Cancel }; // closing a question box counts as Cancel (or No without Cancel)
enum class MessageIcon { None, Error, Warning, Information };

struct FileFilter {
    std::string label; // as the dialog shows it, e.g. "PNG (*.png)"
    std::vector<std::string> patterns; // e.g. "*.png"; matched regardless of letter case
};

// What the "Set Alpha from Color" dialog chooses.
struct AlphaChoice {
    imaging::Rgb color;
    int tolerance = 0; // 0..imaging::kMaxTolerance
    bool allFrames = false; // every frame, not only the selected one

    bool operator==(const AlphaChoice&) const = default;
};

// What the "Shift" dialog chooses: pixels right and down.
struct ShiftChoice {
    int dx = 0;
    int dy = 0;
    bool wrap = false;

    bool operator==(const ShiftChoice&) const = default;
};

// A dialog calls its preview with each choice the user makes while it is open, so the document shows it.
template <typename Choice> using PreviewFunction = std::function<void(const Choice&)>;

class Prompter {
public:
    virtual ~Prompter() = default;

    // A modal question titled with the program's name; Yes/No, plus Cancel when withCancel.
    virtual Answer ask(std::string_view text, bool withCancel, MessageIcon icon = MessageIcon::None) = 0;
    // A modal message with a single OK button; detail, when not empty, is the reason (and the file it
    // concerns), shown beneath text at once.
    virtual void tell(std::string_view text, MessageIcon icon, std::string_view detail = {}) = 0;
    // Multiple selection; the full paths in the dialog's order, empty when cancelled.
    virtual std::vector<std::string> chooseFilesToOpen(
        std::string_view title, std::span<const FileFilter> filters)
        = 0;
    // The path exactly as typed or chosen (no extension added), nullopt when cancelled. The dialog opens on
    // suggested (a full path) unless it is empty, and asks before a typed name replaces an existing file.
    virtual std::optional<std::string> chooseFileToSave(
        std::string_view title, std::span<const FileFilter> filters, std::string_view suggested)
        = 0;
    // A folder, the dialog opening in suggested unless it is empty; nullopt when cancelled.
    virtual std::optional<std::string> chooseFolder(std::string_view title, std::string_view suggested) = 0;
    // A modal question answered with one of choices (the first is the default) or Cancel: the index
    // chosen, nullopt when cancelled or closed.
    virtual std::optional<int> choose(std::string_view text, std::span<const std::string_view> choices) = 0;
    // The modal "Scale" dialog; the choice on OK, nullopt on Cancel.
    virtual std::optional<ScaleChoice> chooseScaleSizes(const ScaleOffer& offer) = 0;
    // The modal "Set Alpha from Color" dialog, opened with initial; nullopt when cancelled.
    virtual std::optional<AlphaChoice> chooseAlphaFromColor(
        const AlphaChoice& initial, const PreviewFunction<AlphaChoice>& preview)
        = 0;
    // The modal "Storage" dialog for a width x height frame stored as current; nullopt when cancelled.
    virtual std::optional<frames::Storage> chooseStorage(
        const frames::Storage& current, int width, int height)
        = 0;
    // The modal options dialog of a favicon set or Windows Store assets (titled setTitle(kind)), opened
    // with initial; nullopt when cancelled.
    virtual std::optional<frames::SetOptions> chooseSetOptions(
        AssetSetKind kind, const frames::SetOptions& initial)
        = 0;
    // The modal "Shift" dialog for a width x height frame: offsets -width..width and -height..height,
    // starting at none; nullopt when cancelled.
    virtual std::optional<ShiftChoice> chooseShift(
        int width, int height, const PreviewFunction<ShiftChoice>& preview)
        = 0;
    // Runs work, which may take seconds (a drawing being rendered), while the user sees text and may cancel;
    // Cancel asks work's stop token to stop, and work returns soon after. False when the user cancelled.
    // Here it runs at once, with no way to cancel; a window shows progress and keeps painting meanwhile.
    virtual bool whileLoading(std::string_view text, const std::function<void(std::stop_token)>& work)
    {
        (void)text;
        work({});
        return true;
    }
};

} // namespace tessarine::editor
