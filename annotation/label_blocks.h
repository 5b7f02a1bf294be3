#pragma once
// What labelling elements needs of the label and arrow block definitions, made sure of
// before a caller writes anything.

#include <set>
#include <string>

#include "annotation/view_style.h"
#include "platform/acad_document.h"
#include "platform/variant.h"

namespace fluvanet::labels {

// The active view style's annotation format table. A drawing without a usable one (no
// style point of the active style's name, or settings that cannot be read) raises an error
// that says so and names the style it looked for.
com::Variant ActiveFormatTable(ViewStyle& viewStyle, acad::AcadDocument& doc);

// Called before an operation's first write, so that the labels it draws find their blocks:
// when any of the five label and arrow blocks is missing, or the label block of one of
// these element types holds fewer attributes than the lines its kind shows, the five are
// built from the active view style's table (`DefineAttributeBlocks`). Blocks that are ready
// are left as they are.
void DefineBlocksUnlessReady(ViewStyle& viewStyle, acad::AcadDocument& doc, const std::set<std::string>& elementTypes);

}  // namespace fluvanet::labels
