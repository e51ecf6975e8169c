// The Prompter on the desktop: message boxes titled with the program's name and Qt's file dialogs.
#pragma once

#include "editor/prompter.h"

#include "views/preview_canvas.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

namespace tessarine::app {

// The canvas the edit dialogs show their previews in. The prompter is given the link when it is made,
// before the window whose canvas it is; the window's maker attaches the canvas once it exists. While none
// is attached (or after it is gone) the dialogs preview nowhere, never in another window's canvas.
class PreviewCanvasLink {
public:
    views::PreviewCanvas* canvas() const { return m_canvas; }
    void attach(views::PreviewCanvas* canvas) { m_canvas = canvas; }

private:
    QPointer<views::PreviewCanvas> m_canvas;
};

// "All supported Formats (*.png *.bmp)": the label, then its patterns in parentheses unless the label
// already ends with them ("PNG (*.png)").
QString qtNameFilter(const editor::FileFilter& filter);

// Each box and dialog is modal over the window that is active when it opens. The edit dialogs' previews
// show in the linked canvas, which the editor's change notification repaints.
class QtPrompter final : public editor::Prompter {
public:
    explicit QtPrompter(const PreviewCanvasLink& canvas)
        : m_canvas(canvas)
    {
    }

    editor::Answer ask(std::string_view text, bool withCancel,
        editor::MessageIcon icon = editor::MessageIcon::None) override;
    void tell(std::string_view text, editor::MessageIcon icon, std::string_view detail = {}) override;
    std::vector<std::string> chooseFilesToOpen(
        std::string_view title, std::span<const editor::FileFilter> filters) override;
    std::optional<std::string> chooseFileToSave(std::string_view title,
        std::span<const editor::FileFilter> filters, std::string_view suggested) override;
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view suggested) override;
    std::optional<int> choose(std::string_view text, std::span<const std::string_view> choices) override;
    std::optional<editor::AlphaChoice> chooseAlphaFromColor(const editor::AlphaChoice& initial,
        const editor::PreviewFunction<editor::AlphaChoice>& preview) override;
    std::optional<frames::Storage> chooseStorage(
        const frames::Storage& current, int width, int height) override;
    std::optional<frames::SetOptions> chooseSetOptions(
        editor::AssetSetKind kind, const frames::SetOptions& initial) override;
    std::optional<editor::ShiftChoice> chooseShift(
        int width, int height, const editor::PreviewFunction<editor::ShiftChoice>& preview) override;

    std::optional<editor::ScaleChoice> chooseScaleSizes(const editor::ScaleOffer& offer) override;
    bool whileLoading(std::string_view text, const std::function<void(std::stop_token)>& work) override;

    // How long a load runs before its progress window shows: quicker loads show none.
    static constexpr int kLoadingDialogDelayMs = 400;

private:
    static QMessageBox::Icon boxIcon(editor::MessageIcon icon);

    const PreviewCanvasLink& m_canvas;
};

} // namespace tessarine::app
