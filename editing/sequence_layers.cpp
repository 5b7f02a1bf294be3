/*
 * Gathers into a LayersToWrite the layers that a split or merge step would write, so their locks
 * can be met before anything is drawn. Each helper starts from one record (a pipe, a crossing
 * annotation, a profile list or the project record), follows the identifiers it names and adds
 * what is still alive. AddCrossing is shared by the pipe-change and crossing-update helpers and
 * differs only in whether profiles are flagged.
 */
#include "editing/sequence_layers.h"

#include "core/general.h"
#include "core/project_record.h"
#include "core/reference_lists.h"
#include "crossing/crossing_records.h"
#include "editing/pipe_node_records.h"
#include "profile/profile_records.h"

namespace fluvanet {

namespace {

// A record short of the entry names nothing there.
std::string EntryText(const ElementRecord& record, int32_t entry) {
    return entry < record.Count() ? record.Text(entry) : std::string();
}

std::shared_ptr<acad::AcadObject> Named(acad::AcadDocument& doc, const ElementRecord& record, int32_t entry) {
    return ObjectFromIdIfAlive(doc, refs::ReferenceKey(EntryText(record, entry)));
}

// profilesFlagged is true only from AddPipeChangeLayers: a change of a pipe's record reaches the
// profiles of both pipes of each of its crossings, while a plain crossing rebuild reaches none.
void AddCrossing(LayersToWrite& layers, acad::AcadDocument& doc, const std::string& annotationId,
                 bool profilesFlagged) {
    auto annotation = ObjectFromIdIfAlive(doc, annotationId);
    if (!annotation) return;
    const ElementRecord record = ElementRecord::Read(annotation);
    layers.Object(annotation).Object(Named(doc, record, crossing_entry::kLineId));
    for (int32_t entry : {crossing_entry::kPipe1Id, crossing_entry::kPipe2Id}) {
        auto pipe = Named(doc, record, entry);
        if (!pipe) continue;
        layers.Object(pipe);
        // The record read here is that of the crossing's own pipe, so the other pipe of the
        // crossing adds its profiles too.
        if (profilesFlagged) AddLayersToFlagProfilesOf(layers, doc, ElementRecord::Read(pipe));
    }
}

}  // namespace

void AddPipeChangeLayers(LayersToWrite& layers, acad::AcadDocument& doc, const ElementRecord& pipe) {
    layers.Object(pipe.Object()).Object(Named(doc, pipe, pipe_entry::kLabelBlockId));
    // EntryText lets a pipe record that stops before the crossing entry add no crossings instead
    // of failing.
    for (const std::string& id : refs::LeadingKeys(EntryText(pipe, pipe_entry::kCrossingIds)))
        AddCrossing(layers, doc, id, true);
    AddLayersToFlagProfilesOf(layers, doc, pipe);
}

void AddCrossingUpdateLayers(LayersToWrite& layers, acad::AcadDocument& doc, const std::string& crossingIds) {
    for (const std::string& id : refs::LeadingKeys(crossingIds)) AddCrossing(layers, doc, id, false);
}

void AddProfileRewriteLayers(LayersToWrite& layers, acad::AcadDocument& doc, const std::string& profileIds) {
    for (const std::string& id : refs::LeadingKeys(profileIds)) {
        // The profile block itself, then the layers its flag writes.
        layers.Object(ObjectFromIdIfAlive(doc, id));
        AddLayersToFlag(layers, doc, id);
    }
}

void AddDeletedLayers(LayersToWrite& layers, const std::vector<std::shared_ptr<acad::AcadEntity>>& deleted) {
    for (const auto& entity : deleted) layers.Layer(entity->Layer());
}

void AddLibraryLayers(LayersToWrite& layers, acad::AcadDocument& doc) {
    const ProjectRecord project = ProjectRecord::Read(doc);
    // These project entries are used as identifiers as they stand, without the ReferenceKey step
    // the pipe entries take.
    for (int32_t entry : {project_entry::kMaterialLibrary, project_entry::kSizeLibrary})
        layers.Object(ObjectFromIdIfAlive(doc, project.Text(entry)));
}

labels::NewLabels MergedPipeLabel(ViewStyle& viewStyle, General& general, acad::AcadDocument& doc,
                                  const ElementRecord& first) {
    // Only the first old pipe gives the element type and the network for the merged pipe's label.
    return labels::NewLabels(doc, labels::ActiveFormatTable(viewStyle, doc), {first.ElementType()},
                             general.EntityNetworkFromCombined(first.Get(pipe_entry::kCombinedLabel)));
}

}  // namespace fluvanet
