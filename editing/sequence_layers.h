#pragma once
// The layers that splitting and merging write, step by step, as the host runs them. Nothing
// can lock a layer between the steps of one command, so the first step that draws meets
// the locks of the whole sequence before it writes, and every later step meets those of
// its own writes again: a lock never stops a sequence halfway. Objects already gone add
// nothing. What the last step deletes is read as that step reads it, so what it would
// refuse is refused before anything is drawn.

#include <memory>
#include <string>
#include <vector>

#include "annotation/label_blocks.h"
#include "core/element_records.h"
#include "core/layer_state.h"

namespace fluvanet {

class General;

// What a change of the pipe's record passes on to: the pipe, its label block, its crossing
// annotations with their texts, leaders and both pipes, and the profiles flagged through
// those pipes.
void AddPipeChangeLayers(LayersToWrite& layers, acad::AcadDocument& doc, const ElementRecord& pipe);

// Crossing annotations rebuilt from the pipes they name: each with its texts, its leader
// and both pipes.
void AddCrossingUpdateLayers(LayersToWrite& layers, acad::AcadDocument& doc, const std::string& crossingIds);

// Profiles whose pipe lists are rewritten and which are flagged for redrawing.
void AddProfileRewriteLayers(LayersToWrite& layers, acad::AcadDocument& doc, const std::string& profileIds);

// Entities deleted: each on its own layer, whatever its attributes lie on.
void AddDeletedLayers(LayersToWrite& layers, const std::vector<std::shared_ptr<acad::AcadEntity>>& deleted);

// The material and size library points.
void AddLibraryLayers(LayersToWrite& layers, acad::AcadDocument& doc);

// What the merged pipe's label needs, with the active view style's table: read before the
// first write, so that without a usable style nothing is drawn. `first` is the first old pipe.
labels::NewLabels MergedPipeLabel(ViewStyle& viewStyle, General& general, acad::AcadDocument& doc,
                                  const ElementRecord& first);

// Everything a merge writes, from the merged polyline on `mergedLayer` to the host's
// low/high classification: `chain` holds the old pipes' records in chain order, and
// `newLabels` what the merged pipe's label needs.
LayersToWrite MergeLayers(General& general, acad::AcadDocument& doc, const std::vector<ElementRecord>& chain,
                          const std::string& mergedLayer, const labels::NewLabels& newLabels);

// Everything a split of the pipe writes, from the halves and the node to its deletion.
LayersToWrite SplitLayers(acad::AcadDocument& doc, acad::AcadLWPolyline& splitPipe, const labels::NewLabels& newLabels);

}  // namespace fluvanet
