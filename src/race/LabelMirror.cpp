/*
 * Pulls the source label's text into the label on the same object, through one copy() that both
 * hooks share.
 */
#include "race/LabelMirror.h"

#include "platform/scene_object.h"
#include "platform/text_label.h"

namespace splitrace::race {

void LabelMirror::copy() {
    // Looked up on every call; a missing label, a missing Source or a Source that is this very
    // label leaves the text alone.
    platform::TextLabel* own = object().get<platform::TextLabel>();
    // Compared first: a steady frame assigns nothing.
    if (Source && own && own != Source && own->text != Source->text) own->text = Source->text;
}

void LabelMirror::on_enable() { copy(); }

void LabelMirror::late_frame_tick() { copy(); }

const platform::TypeInfo& LabelMirror::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<LabelMirror>("LabelMirror").field("Source", &LabelMirror::Source);
    return info;
}

}  // namespace splitrace::race
