// Scale: icon sizes made from the selected frame, or from an SVG being loaded, through the Scale dialog.
#pragma once

#include "codecs/svg_renderer.h"
#include "editor/editor.h"
#include "editor/scale_offer.h"

#include <functional>
#include <optional>
#include <string>

namespace tessarine::editor {

// Where the Scale dialog's last accepted choice is kept (the shell's settings): recalled each time the
// dialog opens, kept each time it is accepted. Without one the dialog opens with the first-time sizes.
struct ScaleMemory {
    std::function<std::optional<ScaleChoice>()> recall;
    std::function<void(const ScaleChoice&)> keep;
};

// What adding an SVG's frames came to.
enum class VectorFrames { Added, Skipped, Refused };

class Scaler {
public:
    explicit Scaler(Editor& editor)
        : m_editor(editor)
    {
    }

    void setScaleMemory(ScaleMemory memory) { m_memory = std::move(memory); }

    // Scale: new sizes made from the selected frame, which stays selected; rendered again from its vector
    // when it has one. The dialog opens with the remembered choice ticked. The choice accepted (and kept),
    // nullopt when cancelled.
    std::optional<ScaleChoice> scaleSelected();

    // An SVG being loaded into doc: the Scale dialog chooses the sizes its frames are rendered at, and
    // they join doc unsorted (Added). Skipped when nothing was added (the dialog cancelled, or every size
    // there already), Refused when the frames were refused (told why).
    VectorFrames addVectorFrames(
        frames::Document& doc, const std::string& path, const codecs::VectorSource& vector);

private:
    // The choice the Scale dialog opens with, and the dialog for offer (its choice kept when accepted).
    std::optional<ScaleChoice> remembered() const;
    std::optional<ScaleChoice> choose(const ScaleOffer& offer);

    Editor& m_editor;
    ScaleMemory m_memory;
};

} // namespace tessarine::editor
