/*
 * Holds the drawing database, the document and the application. AcadDatabase::Create builds the
 * database and then runs Init, which adds the collections, model space, paper space, layer "0" and
 * style "Standard". Register gives each object a back pointer, a fresh identifier from IdSequence
 * and a creation order, and indexes it by identifier; Forget and Renumber drop entries from that
 * index. AcadApplication::NewDocument gives each document its own database, seeded from the
 * document count. ActiveDocument returns the newest document that is still alive.
 */
#include "platform/acad_document.h"

#include <algorithm>

#include "platform/ui_log.h"
#include "platform/vb_text.h"

namespace acad {

using com::ErrorCode;
using com::Raise;
using com::Variant;

// ---- IdSequence ---------------------------------------------------------------------

int32_t IdSequence::Next() {
    // Loops until it draws a non-zero identifier not handed out before; each draw uses the next of
    // five ranges in turn.
    while (true) {
        // A 64-bit linear congruential step that wraps modulo 2^64. Only the upper 32 bits are
        // used.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        auto r = static_cast<uint32_t>(state_ >> 32);
        int32_t id = 0;
        switch (count_++ % 5) {
        case 0: id = static_cast<int32_t>(r); break;                              // any ten-digit value, either sign
        // From 32768 up to 32768 + 967231 = 999999.
        case 1: id = 32768 + static_cast<int32_t>(r % 967232); break;             // just above 16 bits
        // From -1 down to -99999999.
        case 2: id = -1 - static_cast<int32_t>(r % 99999999); break;              // negative, up to eight digits
        // From 2147383648 up to 2147483647.
        case 3: id = 2147483647 - static_cast<int32_t>(r % 100000); break;        // next to the top
        // From -2147483648 up to -2147383649; the sum is done in 64 bits before narrowing.
        case 4: id = static_cast<int32_t>(-2147483647 - 1 + static_cast<int64_t>(r % 100000)); break;  // next to the bottom
        }
        // used_ makes identifiers unique within one sequence. Zero is never returned.
        if (id != 0 && used_.insert(id).second) return id;
    }
}

// ---- AcadDatabase -------------------------------------------------------------------

std::shared_ptr<AcadDatabase> AcadDatabase::Create(uint64_t idSeed) {
    // Init runs only after the shared_ptr owns the database, because it calls shared_from_this.
    std::shared_ptr<AcadDatabase> db(new AcadDatabase(idSeed));
    db->Init();
    return db;
}

void AcadDatabase::Init() {
    auto self = std::static_pointer_cast<AcadDatabase>(shared_from_this());
    blocksCollection_ = std::make_shared<AcadBlocks>(self);
    layersCollection_ = std::make_shared<AcadLayers>(self);
    stylesCollection_ = std::make_shared<AcadTextStyles>(self);
    // Model space goes in first and paper space second. ModelSpace and PaperSpace depend on
    // indices 0 and 1.
    for (const char* name : {"*Model_Space", "*Paper_Space"}) {
        auto block = std::make_shared<AcadBlock>(name, Point3{});
        Register(block);
        blocks_.push_back(block);
    }
    // Layer "0" and style "Standard" start as the active ones.
    activeLayer_ = layersCollection_->Add("0");
    activeStyle_ = stylesCollection_->Add("Standard");
}

const com::DispatchTable& AcadDatabase::Table() const {
    static const com::DispatchTable table = com::BuildTable<AcadDatabase>([](auto& b) {
        b.Method("ObjectIdToObject", &AcadDatabase::ObjectIdToObject)
            .Get("ModelSpace", &AcadDatabase::ModelSpace)
            .Get("PaperSpace", &AcadDatabase::PaperSpace)
            .Get("Blocks", &AcadDatabase::Blocks)
            .Get("Layers", &AcadDatabase::Layers)
            .Get("TextStyles", &AcadDatabase::TextStyles);
    });
    return table;
}

std::shared_ptr<AcadObject> AcadDatabase::ObjectIdToObject(int32_t objectId) const {
    auto it = byId_.find(objectId);
    // An expired entry and an erased object both fall through to ObjectNotFound.
    if (it != byId_.end())
        if (auto object = it->second.lock(); object && !object->Erased()) return object;
    Raise(ErrorCode::ObjectNotFound, "no object with the identifier " + std::to_string(objectId));
}

std::shared_ptr<AcadBlock> AcadDatabase::ModelSpace() const { return blocks_[0]; }
std::shared_ptr<AcadBlock> AcadDatabase::PaperSpace() const { return blocks_[1]; }
std::shared_ptr<AcadBlocks> AcadDatabase::Blocks() const { return blocksCollection_; }
std::shared_ptr<AcadLayers> AcadDatabase::Layers() const { return layersCollection_; }
std::shared_ptr<AcadTextStyles> AcadDatabase::TextStyles() const { return stylesCollection_; }

// The creation order keeps rising for the life of the database; Renumber replaces identifiers but
// not the order.
void AcadDatabase::Register(const std::shared_ptr<AcadObject>& object) {
    object->db_ = std::static_pointer_cast<AcadDatabase>(shared_from_this());
    object->id_ = ids_.Next();
    object->order_ = nextOrder_++;
    byId_[object->id_] = object;
    objects_.push_back(object);
}

// Only the identifier index is cleared; the object stays in objects_ until Renumber drops erased
// ones.
void AcadDatabase::Forget(const AcadObject& object) { byId_.erase(object.id_); }

std::vector<std::shared_ptr<AcadEntity>> AcadDatabase::SpaceEntities() const {
    std::vector<std::shared_ptr<AcadEntity>> all = ModelSpace()->Entities();
    const auto& paper = PaperSpace()->Entities();
    all.insert(all.end(), paper.begin(), paper.end());
    // Model-space entities come first, then the stable sort by creation order interleaves the two
    // spaces as they were made.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a->CreationOrder() < b->CreationOrder(); });
    return all;
}

bool AcadDatabase::LayerInUse(const AcadLayer& layer) const {
    std::string name = layer.Name();
    // Scans every block, definitions included, and the attribute references of each block
    // reference.
    for (const auto& block : blocks_) {
        for (const auto& e : block->Entities()) {
            if (!e->Erased() && SameSymbolName(e->LayerName(), name)) return true;
            if (auto ref = std::dynamic_pointer_cast<AcadBlockReference>(e))
                for (const auto& a : ref->GetAttributes())
                    if (SameSymbolName(a->LayerName(), name)) return true;
        }
    }
    return false;
}

namespace {
template <class T>
std::shared_ptr<T> FindNamed(const std::vector<std::shared_ptr<T>>& items, std::string_view name) {
    // Linear search that returns the first match, or nullptr when none matches.
    for (const auto& item : items)
        if (SameSymbolName(item->Name(), name)) return item;
    return nullptr;
}
}  // namespace

std::shared_ptr<AcadBlock> AcadDatabase::FindBlock(std::string_view name) const { return FindNamed(blocks_, name); }
std::shared_ptr<AcadLayer> AcadDatabase::FindLayer(std::string_view name) const { return FindNamed(layers_, name); }
std::shared_ptr<AcadTextStyle> AcadDatabase::FindTextStyle(std::string_view name) const {
    return FindNamed(styles_, name);
}

void AcadDatabase::AddReference(const std::shared_ptr<AcadBlockReference>& reference) {
    // The name is normalised through SymbolKey, the same key ReferenceIds uses, and references are
    // kept in creation order.
    references_[SymbolKey(reference->BlockName())].push_back(reference);
}

std::vector<int32_t> AcadDatabase::ReferenceIds(std::string_view blockName) const {
    auto it = references_.find(SymbolKey(blockName));
    if (it == references_.end()) return {};
    // Prunes the stored list in place before reading. The lock in the next loop then finds every
    // remaining entry alive.
    std::erase_if(it->second, [](const auto& r) {
        auto reference = r.lock();
        return !reference || reference->Erased();
    });
    std::vector<int32_t> ids;
    for (const auto& r : it->second) ids.push_back(r.lock()->ObjectID());
    return ids;
}

void AcadDatabase::SetActiveLayer(std::shared_ptr<AcadLayer> layer) { activeLayer_ = std::move(layer); }
void AcadDatabase::SetActiveTextStyle(std::shared_ptr<AcadTextStyle> style) { activeStyle_ = std::move(style); }

void AcadDatabase::ReportErase(const AcadEntity& entity, EraseObserver::Phase phase) {
    // Held while it reports, so that an observer may replace itself.
    if (auto observer = eraseObserver_) observer->Erasing(entity, phase);
}

// Starts a fresh sequence from the seed and discards erased objects. Survivors get new identifiers
// in objects_ order, so the same seed and objects reproduce the same identifiers.
void AcadDatabase::Renumber(uint64_t idSeed) {
    ids_ = IdSequence(idSeed);
    byId_.clear();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->Erased(); }),
                   objects_.end());
    for (const auto& object : objects_) {
        object->id_ = ids_.Next();
        byId_[object->id_] = object;
    }
}

// ---- AcadDocument -------------------------------------------------------------------

const com::DispatchTable& AcadDocument::Table() const {
    static const com::DispatchTable table = com::BuildTable<AcadDocument>([](auto& b) {
        b.Get("Application", &AcadDocument::Application)
            .Get("Database", &AcadDocument::Database)
            .Get("Name", &AcadDocument::Name)
            .Get("ModelSpace", &AcadDocument::ModelSpace)
            .Get("PaperSpace", &AcadDocument::PaperSpace)
            .Get("Blocks", &AcadDocument::Blocks)
            .Get("Layers", &AcadDocument::Layers)
            .Get("TextStyles", &AcadDocument::TextStyles)
            .Property("ActiveLayer", &AcadDocument::ActiveLayer, &AcadDocument::SetActiveLayer)
            .Property("ActiveTextStyle", &AcadDocument::ActiveTextStyle, &AcadDocument::SetActiveTextStyle)
            .Get("SelectionSets", &AcadDocument::SelectionSets)
            .Get("Utility", &AcadDocument::Utility)
            .Method("ObjectIdToObject", &AcadDocument::ObjectIdToObject)
            .Method("GetVariable", &AcadDocument::GetVariable)
            .Method("SetVariable", &AcadDocument::SetVariable)
            .Method("SendCommand", &AcadDocument::SendCommand);
    });
    return table;
}

void AcadDocument::SetActiveLayer(const std::shared_ptr<AcadLayer>& layer) {
    // Refuses null, then a layer whose name resolves to a different object in this drawing, then a
    // frozen layer.
    if (!layer) Raise(ErrorCode::ObjectRequired);
    layer->CheckAlive();
    if (db_->FindLayer(layer->Name()) != layer) Raise(ErrorCode::InvalidInput, "the layer belongs to another drawing");
    if (layer->Freeze()) Raise(ErrorCode::LayerFrozen, layer->Name());
    db_->SetActiveLayer(layer);
}

void AcadDocument::SetActiveTextStyle(const std::shared_ptr<AcadTextStyle>& style) {
    if (!style) Raise(ErrorCode::ObjectRequired);
    style->CheckAlive();
    if (db_->FindTextStyle(style->Name()) != style)
        Raise(ErrorCode::InvalidInput, "the text style belongs to another drawing");
    db_->SetActiveTextStyle(style);
}

Variant AcadDocument::GetVariable(const std::string& name) const {
    // Names are looked up upper-cased. Only the entries set in NewDocument exist, and SetVariable
    // cannot add new ones.
    auto it = variables_.find(vb::UCase(name));
    if (it == variables_.end()) Raise(ErrorCode::InvalidInput, "system variable " + name);
    return com::ToVariant(it->second);
}

void AcadDocument::SetVariable(const std::string& name, const Variant& value) {
    auto it = variables_.find(vb::UCase(name));
    if (it == variables_.end()) Raise(ErrorCode::InvalidInput, "system variable " + name);
    // Every variable holds a Point3, so the value is converted to one.
    it->second = com::FromVariant<Point3>(value);
}

void AcadDocument::SendCommand(const std::string& command) {
    // Only records the command as a UI event; nothing is run.
    host::Ui().Record(host::UiEvent{host::UiEvent::Kind::Command, command, 0, ""});
}

void AcadDocument::ReopenWithNewIds() {
    // The seed changes with each reopen, so identifiers differ from one reopen to the next. The
    // selection sets are cleared after renumbering.
    db_->Renumber(0x5eed + 7919 * ++reopenCount_);
    sets_->Clear();
}

// ---- AcadApplication ----------------------------------------------------------------

std::shared_ptr<AcadApplication> AcadApplication::Create(std::string version) {
    std::shared_ptr<AcadApplication> app(new AcadApplication());
    app->version_ = std::move(version);
    return app;
}

const com::DispatchTable& AcadApplication::Table() const {
    static const com::DispatchTable table = com::BuildTable<AcadApplication>([](auto& b) {
        b.Get("Version", &AcadApplication::Version)
            .Method("GetInterfaceObject", &AcadApplication::GetInterfaceObject)
            .Get("ActiveDocument", &AcadApplication::ActiveDocument);
    });
    return table;
}

com::ObjectPtr AcadApplication::GetInterfaceObject(const std::string& progId) {
    // Registered objects are searched first, by SameSymbolName.
    for (const auto& [id, object] : interfaces_)
        if (SameSymbolName(id, progId)) return object;
    // InStr is 1-based, so this requires the prefix at the very start of the name. Each matching
    // call returns a new colour object.
    if (!progId.empty() && vb::InStr(vb::UCase(progId), "AUTOCAD.ACCMCOLOR.") == 1)
        return std::make_shared<AcadAcCmColor>();
    Raise(ErrorCode::InterfaceNotFound, progId.empty() ? "empty programmatic identifier" : progId);
}

std::shared_ptr<AcadDocument> AcadApplication::ActiveDocument() const {
    // Walks from the newest document back and returns the first that is still alive, or nullptr if
    // none is.
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it)
        if (auto doc = it->lock()) return doc;
    return nullptr;
}

void AcadApplication::RegisterInterfaceObject(const std::string& progId, com::ObjectPtr object) {
    // Removing any entry with the same name first keeps one entry per name.
    UnregisterInterfaceObject(progId);
    interfaces_.emplace_back(progId, std::move(object));
}

void AcadApplication::UnregisterInterfaceObject(const std::string& progId) {
    interfaces_.erase(std::remove_if(interfaces_.begin(), interfaces_.end(),
                                     [&](const auto& entry) { return SameSymbolName(entry.first, progId); }),
                      interfaces_.end());
}

std::shared_ptr<AcadDocument> AcadApplication::NewDocument() {
    std::shared_ptr<AcadDocument> doc(new AcadDocument());
    // The count goes up first, so the first document is "Drawing1.dwg" and its database seed is
    // 0x5eed times 1.
    ++documentCount_;
    doc->app_ = std::static_pointer_cast<AcadApplication>(shared_from_this());
    doc->db_ = AcadDatabase::Create(0x5eed * documentCount_);
    doc->sets_ = std::make_shared<AcadSelectionSets>(doc);
    doc->utility_ = std::make_shared<AcadUtility>();
    // These two names are the only system variables a document has.
    doc->variables_ = {{"UCSXDIR", {1, 0, 0}}, {"UCSYDIR", {0, 1, 0}}};
    doc->name_ = "Drawing" + std::to_string(documentCount_) + ".dwg";
    documents_.push_back(doc);
    return doc;
}

// Creates a new application on every call and returns its first document.
std::shared_ptr<AcadDocument> NewDrawing() { return AcadApplication::Create()->NewDocument(); }

}  // namespace acad
