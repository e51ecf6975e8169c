// The Prompter on the desktop: message boxes titled with the program's name and Qt's file dialogs.
#pragma once

#include "editor/prompter.h"

#include <QMessageBox>
#include <QString>

#include <functional>

namespace tessarine::views {
class PreviewCanvas;
}

namespace tessarine::app {

// "All supported Formats (*.png *.bmp)": the label, then its patterns in parentheses unless the label
// already ends with them ("PNG (*.png)").
QString qtNameFilter(const editor::FileFilter& filter);

// Each box and dialog is modal over the window that is active when it opens.
class QtPrompter final : public editor::Prompter {
public:
    editor::Answer ask(std::string_view text, bool withCancel,
        editor::MessageIcon icon = editor::MessageIcon::None) override;
    void tell(std::string_view text, editor::MessageIcon icon, std::string_view detail = {}) override;
    std::vector<std::string> chooseFilesToOpen(
        std::string_view title, std::span<const editor::FileFilter> filters) override;
    std::optional<std::string> chooseFileToSave(
        std::string_view title, std::span<const editor::FileFilter> filters) override;
    std::optional<editor::AlphaChoice> chooseAlphaFromColor(const editor::AlphaChoice& initial,
        const editor::PreviewFunction<editor::AlphaChoice>& preview) override;
    std::optional<editor::ShiftChoice> chooseShift(
        int width, int height, const editor::PreviewFunction<editor::ShiftChoice>& preview) override;

    std::optional<editor::ScaleChoice> chooseScaleSizes(const editor::ScaleOffer& offer) override;

    // Where the edit dialogs show their previews: canvas takes the colour picks, repaint shows the
    // document after each preview.
    void setPreview(views::PreviewCanvas* canvas, std::function<void()> repaint);

private:
    template <typename Choice>
    editor::PreviewFunction<Choice> repainting(const editor::PreviewFunction<Choice>& preview) const;

    static QMessageBox::Icon boxIcon(editor::MessageIcon icon);

    views::PreviewCanvas* m_canvas = nullptr;
    std::function<void()> m_repaint;
};

} // namespace tessarine::app
