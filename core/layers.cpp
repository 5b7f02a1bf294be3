/*
 * Makes, colours, opens, unlocks and relocks the drawing's layers, and collects the layers an
 * operation will write. The standard layer table gives each layer type its name and colour, and
 * CreateStandardLayer and MakeStandardLayerIfMissing build layers from it. OpenLayerForWrite and
 * UnlockAllLayers return the state they changed as an array, and RestoreLayerStatus and
 * RestoreLockedLayers or RelockLayers take that array to put the state back. The guards in
 * layer_state.h call these pairs. LayersToWrite gathers layer names without duplicates, ignoring
 * case, and Require checks them against the drawing's locks.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/general.h"
#include "core/layer_state.h"
#include "core/reference_lists.h"
#include "platform/acad_block.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"

namespace fluvanet {

using com::SafeArray;
using com::Variant;

namespace {

// One row per layer type. A per-network layer is named network plus suffix, and a shared layer is
// named by its suffix alone for every network.
struct StandardLayer {
    std::string_view type;
    std::string_view suffix;  // after the network name, or the whole name when shared
    bool shared;
    int32_t color;
};

constexpr StandardLayer kStandardLayers[] = {
    {"Network", " - Network", false, 4},
    {"Annotation", " - Annotation", false, 3},
    {"Arrow", " - Arrow", false, 4},
    {"LowHighPoint", " - Low&High Points", false, 7},
    {"CrossingPointLine", "Crossing Point Annotation Lines", true, 2},
    {"CrossingPointText", "Crossing Point Annotation Text", true, 3},
};

// Colour by index, as in the table's colour field.
void GiveColor(acad::AcadLayer& layer, int32_t index) {
    layer.SetTrueColor(std::make_shared<acad::AcadAcCmColor>(index));
}

// The name and colour of a layer type of the table; an empty name for any other word.
std::pair<std::string, int32_t> StandardLayerOf(const std::string& network, const std::string& layerType) {
    // Example: network "Main" with type "Annotation" gives ("Main - Annotation", 3), while
    // "CrossingPointLine" gives ("Crossing Point Annotation Lines", 2) whatever the network.
    for (const StandardLayer& s : kStandardLayers)
        if (layerType == s.type) return {s.shared ? std::string(s.suffix) : network + std::string(s.suffix), s.color};
    return {};
}

// An empty name when the document has no active layer, so that comparisons against it never match
// a listed layer.
std::string ActiveLayerName(acad::AcadDocument& doc) {
    auto active = doc.ActiveLayer();
    return active ? active->Name() : std::string();
}

}  // namespace

std::shared_ptr<acad::AcadLayer> General::CreateStandardLayer(acad::AcadDocument& AcadActiveDocument,
                                                              const std::string& NetName,
                                                              const std::string& LayerType) {
    // The comparison below is exact, so a layer differing only in case is not found here and is
    // left to Add.
    const auto [name, color] = StandardLayerOf(NetName, LayerType);
    auto layers = AcadActiveDocument.Layers();
    const int32_t count = layers->Count();
    for (int32_t i = 0; i < count; ++i) {
        auto layer = layers->Item(Variant(i));
        if (layer->Name() == name) return layer;
    }
    // The platform's names ignore case: networks "Main" and "main" are distinct networks
    // that share these layers, and Add hands back the layer the other one made.
    auto layer = layers->Add(name);
    // Runs on every Add, including when Add returns a layer that already existed under another
    // case.
    GiveColor(*layer, color);
    return layer;
}

std::shared_ptr<acad::AcadLayer> MakeStandardLayerIfMissing(General& general, acad::AcadDocument& doc,
                                                            const std::string& network, const std::string& layerType) {
    // FindLayer is the database's lookup; returning nullptr tells the caller it has nothing to
    // remove on failure.
    if (doc.Database()->FindLayer(StandardLayerOf(network, layerType).first)) return nullptr;
    return general.CreateStandardLayer(doc, network, layerType);
}

void General::SetLayerColor(acad::AcadDocument& AcadActiveDocument, const std::string& LayerName,
                            const std::string& ColorName) {
    // The colour arrives as text and is converted to a whole number, for example "5" becomes index
    // 5.
    int32_t index = vb::CLng(Variant(ColorName));
    GiveColor(*AcadActiveDocument.Layers()->Item(Variant(LayerName)), index);
}

Variant General::OpenLayerForWrite(acad::AcadDocument& AcadActiveDocument, const std::string& LayerNamesString) {
    // Example: ";Road;Kerb" gives the names Road and Kerb, one row each in the status array.
    std::vector<std::string> names = refs::LeadingItems(LayerNamesString);
    int16_t n = vb::Count16(names.size());
    // Variant elements: a name and two flags per row.
    SafeArray status = SafeArray::Matrix(com::VarType::Empty, n, 3);
    auto layers = AcadActiveDocument.Layers();
    // A row counts as recorded as soon as its old state is stored, before the layer is changed, so
    // the undo never rewrites a row it has not read.
    int16_t recorded = 0;  // rows read, whose layers this call may have changed
    try {
        for (int16_t k = 0; k < n; ++k) {
            const std::string& name = names[static_cast<std::size_t>(k)];
            auto layer = layers->Item(Variant(name));
            status.Put(k, 0, Variant(name));
            status.Put(k, 1, Variant(layer->Freeze()));
            status.Put(k, 2, Variant(layer->Lock()));
            recorded = static_cast<int16_t>(k + 1);
            // Unlocking comes before thawing, so the layer can be written even when it stays
            // frozen as the active layer.
            layer->SetLock(false);
            // The active layer cannot be frozen, so it is never thawed or frozen here.
            if (name != ActiveLayerName(AcadActiveDocument)) layer->SetFreeze(false);
        }
    } catch (const com::Error&) {
        // Last row first: a name listed twice (in any case) was read the second time as
        // the first row had left it, so the first row's state must be the last put back.
        std::vector<std::function<void()>> undo;
        // The undo runs from row recorded-1 down to row 0.
        for (int16_t k = static_cast<int16_t>(recorded - 1); k >= 0; --k)
            undo.emplace_back([&, k] {
                // The layer is found again by its stored name, so a layer that has gone away fails
                // this step alone.
                auto layer = layers->Item(status.Get(k, 0));
                layer->SetLock(status.Get(k, 2).Bool());
                if (vb::CStr(status.Get(k, 0)) != ActiveLayerName(AcadActiveDocument))
                    layer->SetFreeze(status.Get(k, 1).Bool());
            });
        UndoAndRethrow(undo);
    }
    return Variant(std::move(status));
}

// Takes the array OpenLayerForWrite returned: column 0 holds the name, 1 the freeze flag and 2 the
// lock flag.
void General::RestoreLayerStatus(acad::AcadDocument& AcadActiveDocument, const Variant& ArLayerStatus) {
    const SafeArray& status = ArLayerStatus.Array();
    auto layers = AcadActiveDocument.Layers();
    std::optional<com::Error> firstFailure;
    int32_t last = status.UBound(1);
    // The result is discarded; the call applies the host's 16-bit count to the number of rows.
    vb::Count16(static_cast<std::size_t>(last + 1 > 0 ? last + 1 : 0));
    for (int32_t k = status.LBound(1); k <= last; ++k) {
        try {
            std::string name = vb::CStr(status.Get(k, 0));
            auto layer = layers->Item(Variant(name));
            layer->SetLock(vb::CBool(status.Get(k, 2)));
            if (name != ActiveLayerName(AcadActiveDocument)) layer->SetFreeze(vb::CBool(status.Get(k, 1)));
        } catch (const com::Error& e) {
            // Every layer that still exists gets its state back before the failure is told.
            if (!firstFailure) firstFailure = e;
        }
    }
    // Rethrows the first failure only after every row has been tried.
    if (firstFailure) throw *firstFailure;
}

// Returns the names of the layers this call unlocked, so RelockLayers locks exactly those again
// and leaves layers that were already unlocked as they were.
Variant General::UnlockAllLayers(acad::AcadDocument& AcadActiveDocument) {
    auto layers = AcadActiveDocument.Layers();
    std::vector<std::string> unlocked;
    try {
        const int32_t count = layers->Count();
        for (int32_t i = 0; i < count; ++i) {
            auto layer = layers->Item(Variant(i));
            if (layer->Lock()) {
                layer->SetLock(false);
                unlocked.push_back(layer->Name());
            }
        }
    } catch (const com::Error&) {
        // Relocks what this call unlocked before the failure is passed on; a relock that fails is
        // ignored so that the original error is the one that propagates.
        for (const std::string& name : unlocked) {
            try {
                layers->Item(Variant(name))->SetLock(true);
            } catch (const com::Error&) {
            }
        }
        throw;
    }
    // An array is never empty, so a list with no locked layers holds a single empty name, which
    // RelockLayers reads as nothing to do.
    if (unlocked.empty()) unlocked.emplace_back();
    return Variant(SafeArray::FromStrings(unlocked));
}

void General::RestoreLockedLayers(acad::AcadDocument& AcadActiveDocument, const Variant& ArLockedLayers) {
    // RestoreLockedLayers applies the host's 16-bit count to the list; RelockLayers, which the
    // guard calls, does not.
    vb::Count16(ArLockedLayers.Array().Size());  // the host's list
    RelockLayers(AcadActiveDocument, ArLockedLayers);
}

void RelockLayers(acad::AcadDocument& AcadActiveDocument, const Variant& ArLockedLayers) {
    const SafeArray& list = ArLockedLayers.Array();
    // The single empty name written by UnlockAllLayers means no layer was locked.
    if (vb::CStr(list.Get(list.LBound(1))).empty()) return;
    auto layers = AcadActiveDocument.Layers();
    for (int32_t i = list.LBound(1); i <= list.UBound(1); ++i) {
        try {
            layers->Item(list.Get(i))->SetLock(true);
        } catch (const com::Error&) {
            // A layer deleted in between is passed over.
        }
    }
}

// Keeps the first spelling met. Example: "Road" and then "ROAD" give one entry, "Road".
LayersToWrite& LayersToWrite::Layer(const std::string& name) {
    std::string key = vb::UCase(name);
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) return *this;
    keys_.push_back(std::move(key));
    names_.push_back(name);
    return *this;
}

LayersToWrite& LayersToWrite::ActiveLayer() {
    // Adds nothing when the database has no active layer.
    if (auto active = db_->ActiveLayer()) Layer(active->Name());
    return *this;
}

LayersToWrite& LayersToWrite::Destination(const std::string& name) {
    // Checks for the layer now, before anything has been written.
    if (!db_->FindLayer(name)) com::Raise(com::ErrorCode::MissingLayer, name);
    return Layer(name);
}

LayersToWrite& LayersToWrite::Insertion(std::string_view blockName) {
    ActiveLayer();
    auto block = db_->FindBlock(blockName);
    if (!block) return *this;
    const int32_t count = block->Count();
    for (int32_t i = 0; i < count; ++i) {
        auto definition = std::dynamic_pointer_cast<acad::AcadAttribute>(block->Item(i));
        // Constant attributes are skipped, and so are those defined on "0", because those follow
        // the reference onto the active layer, which is already added.
        if (!definition || definition->Constant() || acad::SameSymbolName(definition->Layer(), "0")) continue;
        Layer(definition->Layer());
    }
    return *this;
}

LayersToWrite& LayersToWrite::Entity(const acad::AcadEntity& entity) {
    // An erased entity will not be written, so its layers are not required.
    if (entity.Erased()) return *this;
    Layer(entity.Layer());
    if (auto block = dynamic_cast<const acad::AcadBlockReference*>(&entity))
        for (const auto& attribute : block->GetAttributes()) Layer(attribute->Layer());
    return *this;
}

LayersToWrite& LayersToWrite::Object(const std::shared_ptr<acad::AcadObject>& object) {
    if (auto entity = std::dynamic_pointer_cast<acad::AcadEntity>(object)) Entity(*entity);
    return *this;
}

// A name the drawing no longer has is passed over; the error names the layer as the drawing spells
// it.
void LayersToWrite::Require() const {
    for (const std::string& name : names_)
        if (auto layer = db_->FindLayer(name); layer && layer->Lock())
            com::Raise(com::ErrorCode::OnLockedLayer, layer->Name());
}

}  // namespace fluvanet
