/*
 * Checks the records attached to a drawing's objects against the rules that tie them together, and
 * returns one text line per broken rule. NetworkFindings reads the network names and types from
 * the project record on model space. It gathers every model-space and paper-space entity that
 * carries a record into a Survey and counts each network, type and label triple. It then runs the
 * project rules, followed by the rules that kRulesByType lists for each element's entry-2 type.
 * Rules are plain functions that read the shared Survey and append to one Findings, and they
 * follow references through Survey::Resolve.
 */
#include "tests/support/network_invariants.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "core/project_record.h"
#include "editing/pipe_node_records.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"

namespace testing_support {
namespace {

namespace pe = fluvanet::pipe_entry;
namespace ne = fluvanet::node_entry;
namespace pr = fluvanet::project_entry;

// Entry value for findings about the record as a whole; Findings::Add prints "[record]" for it
// instead of an index.
constexpr int32_t kWholeRecord = -1;
// A single reference is ";RelatedTo" followed by the key, ten characters in front of it, so
// ReadSingle compares Left(text, 10) and takes the key from character 11. List items have lost
// their ";" and compare nine.
constexpr std::string_view kRelatedTo = "RelatedTo";

// ---- reading ------------------------------------------------------------------------

// One object's "Fluvamap" record as GetXData gives it.
struct Element {
    // The drawing object the record came from; rules cast it to the entity kind they expect.
    std::shared_ptr<acad::AcadObject> object;
    // The ObjectID in decimal, the same text that references store, so keys are compared with it
    // as strings.
    std::string id;
    // Codes and values are parallel, one per entry; both stay empty when GetXData gives no arrays.
    std::vector<int16_t> codes;
    std::vector<com::Variant> values;
    std::string type;                      // entry 2
    std::vector<std::string> labelPieces;  // entry 1 split at ";"

    // WalkSpace keeps only objects for which this holds, and NetworkFindings reports a project
    // record for which it fails.
    bool HasRecord() const { return !values.empty(); }
    int32_t Count() const { return static_cast<int32_t>(values.size()); }
    // A missing entry reads "": its absence is a finding of its own.
    std::string Text(int32_t entry) const {
        // Out-of-range entries, negative ones included, read as "", so rules on a short record
        // still run while CheckCodes reports the shortness.
        if (entry < 0 || entry >= Count()) return "";
        return vb::CStr(values[static_cast<std::size_t>(entry)]);
    }
    // "Pipe;A;P1" gives kind Pipe, network A and label P1; pieces past the end read "", so a bare
    // "P1" becomes a kind with an empty network and label.
    std::string Piece(std::size_t i) const { return i < labelPieces.size() ? labelPieces[i] : ""; }
    std::string Kind() const { return Piece(0); }
    std::string Network() const { return Piece(1); }
    std::string Label() const { return Piece(2); }
};

// Builds an Element from one object: its id, its entries read under the application name, its type
// from entry 2 and its label pieces split from entry 1.
Element ReadElement(const std::shared_ptr<acad::AcadObject>& object) {
    Element e;
    e.object = object;
    e.id = std::to_string(object->ObjectID());
    com::Variant codes, values;
    object->GetXData(std::string(fluvanet::kAppName), codes, values);
    // Entries are kept only when both come back as arrays; otherwise the element has no record and
    // Text reads "" everywhere.
    if (codes.IsArray() && values.IsArray()) {
        e.codes = codes.Array().ToInt16s();
        e.values = values.Array().ToVariants();
    }
    e.type = e.Text(2);
    e.labelPieces = vb::Split(e.Text(1), ";");
    vb::Count16(e.labelPieces.size());
    return e;
}

// A trailing list: every item followed by ";".
struct TrailingList {
    std::vector<std::string> items;
    bool lostLast = false;  // a last item without its ";", which every reader drops
};

// Every item must end in ";": "a;b;" gives a and b, while "a;b" gives only a and sets lostLast,
// because b has no ";" after it.
TrailingList ReadTrailing(const std::string& text) {
    TrailingList list;
    std::vector<std::string> pieces = vb::Split(text, ";");
    if (pieces.empty()) return list;
    // The last piece is whatever follows the final ";", so it is never an item; it is empty
    // exactly when the text ends with ";".
    list.items.assign(pieces.begin(), pieces.end() - 1);
    list.lostLast = !pieces.back().empty();
    return list;
}

// A single reference ";RelatedTo" & key; an empty text is no reference.
struct SingleReference {
    bool set = false;
    bool wellFormed = true;
    std::string key;
};

// ";RelatedTo42" gives key "42". The key is taken from character 11 even when the prefix is wrong,
// so callers still have a key to compare while the form is reported.
SingleReference ReadSingle(const std::string& text) {
    SingleReference r;
    if (text.empty()) return r;
    r.set = true;
    r.wellFormed = vb::Left(text, 10) == ";" + std::string(kRelatedTo);
    r.key = vb::Mid(text, 11);
    return r;
}

// A reference list: ";RelatedTo" & key for each item; the empty text is the empty list.
struct ReferenceList {
    std::vector<std::string> keys;
    bool wellFormed = true;
};

// ";RelatedTo1;RelatedTo2" gives keys 1 and 2. The text must begin with ";", so that the first
// piece is empty. A trailing ";" adds an empty item that fails the prefix test.
ReferenceList ReadList(const std::string& text) {
    ReferenceList list;
    std::vector<std::string> pieces = vb::Split(text, ";");
    if (pieces.empty()) return list;
    if (!pieces[0].empty()) list.wellFormed = false;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string& item = pieces[i];
        if (vb::Left(item, 9) != kRelatedTo) list.wellFormed = false;
        // Every item yields a key, well formed or not, so positions stay aligned with a parallel
        // list.
        list.keys.push_back(vb::Mid(item, 10));
    }
    return list;
}

// An identifier as the library writes it: plain decimal digits of a 32-bit value.
std::optional<int32_t> ParseId(const std::string& text) {
    int32_t id = 0;
    // Only text that from_chars consumes whole and that prints back unchanged is accepted: "007",
    // "+7", " 7" and values beyond 32 bits give nullopt.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || std::to_string(id) != text) return std::nullopt;
    return id;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- what every rule sees -----------------------------------------------------------

struct Survey {
    acad::AcadDocument& doc;
    // Read from the project record's network-name entry, with the types at the same positions from
    // its type entry; both stay empty when the project has no record.
    std::vector<std::string> networkNames;  // entry 3
    std::vector<std::string> networkTypes;  // entry 4
    // Filled before any rule runs, so rules that search for back-references, such as ProfilePipes
    // and OneProfilePerBlock, see every element.
    std::vector<Element> elements;          // live entities carrying a record
    // Filled once in NetworkFindings and read by UniqueLabel.
    std::map<std::tuple<std::string, std::string, std::string>, int> labelUses;  // network, type, label

    // The type of a defined network (its first definition), nullopt for an undefined one.
    std::optional<std::string> NetworkType(const std::string& name) const {
        // The first matching name wins, so a duplicated network keeps its first type; a name with
        // no type at its position gives "", which still counts as defined.
        for (std::size_t i = 0; i < networkNames.size(); ++i)
            if (networkNames[i] == name) return i < networkTypes.size() ? networkTypes[i] : "";
        return std::nullopt;
    }

    // The live object an identifier names, with its record (none when it carries none).
    std::optional<Element> Resolve(const std::string& idText) const {
        // A key that is not an identifier returns nullopt without touching the document, and so
        // does a lookup that throws com::Error. A live object without a record still resolves, as
        // an element with no entries and an empty type.
        std::optional<int32_t> id = ParseId(idText);
        if (!id) return std::nullopt;
        try {
            return ReadElement(doc.ObjectIdToObject(*id));
        } catch (const com::Error&) {
            return std::nullopt;
        }
    }
};

// Collects finding lines in the order the rules add them; NetworkFindings takes them once at the
// end.
class Findings {
public:
    void Add(const Element& e, int32_t entry, const std::string& what) {
        // A line reads id, type, quoted label, then [entry] or [record], then the message, for
        // example 12 <type> "L" [3] <message>.
        std::string where = entry == kWholeRecord ? "[record]" : "[" + std::to_string(entry) + "]";
        lines_.push_back(e.id + " " + e.type + " " + Quoted(e.Label()) + " " + where + " " + what);
    }
    std::vector<std::string> Take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

using Rule = void (*)(const Survey&, const Element&, Findings&);

// ---- shared checks ------------------------------------------------------------------

// The codes of the layout; `moreAllowed` lets a record carry entries beyond it.
void CheckCodes(const Element& e, const std::vector<int16_t>& expected, bool moreAllowed, Findings& f) {
    // Too few entries are always reported, too many only when moreAllowed is false. Either finding
    // returns before any code is compared. With moreAllowed, only the first expected.size() codes
    // are compared.
    if (e.codes.size() < expected.size() || (!moreAllowed && e.codes.size() != expected.size())) {
        f.Add(e, kWholeRecord,
              "holds " + std::to_string(e.codes.size()) + " entries, " + (moreAllowed ? "at least " : "") +
                  std::to_string(expected.size()) + " expected");
        return;
    }
    for (std::size_t k = 0; k < expected.size(); ++k)
        if (e.codes[k] != expected[k])
            f.Add(e, static_cast<int32_t>(k),
                  "has code " + std::to_string(e.codes[k]) + ", " + std::to_string(expected[k]) + " expected");
}

void CheckLive(const Survey& s, const Element& e, int32_t entry, const std::string& key, Findings& f) {
    // A key that is no identifier, "" included, and an identifier that names nothing are two
    // different findings.
    if (!ParseId(key))
        f.Add(e, entry, Quoted(key) + " is not an identifier");
    else if (!s.Resolve(key))
        f.Add(e, entry, key + " names no live object");
}

// The key of a single reference, "" when unset; a text out of the form is reported.
std::string SingleKey(const Element& e, int32_t entry, Findings& f) {
    // Returns the key even from a text out of form, read from character 11, so callers can still
    // compare it; an unset entry gives "".
    SingleReference r = ReadSingle(e.Text(entry));
    if (!r.wellFormed) f.Add(e, entry, Quoted(e.Text(entry)) + " is not a reference");
    return r.key;
}

// The keys of a reference list; a text out of the form is reported.
std::vector<std::string> ListKeys(const Element& e, int32_t entry, Findings& f) {
    ReferenceList list = ReadList(e.Text(entry));
    if (!list.wellFormed) f.Add(e, entry, Quoted(e.Text(entry)) + " is not a reference list");
    return list.keys;
}

// A label reference and its ID reference are set together or not at all; the ID names a
// live object.
void CheckReferencePair(const Survey& s, const Element& e, int32_t labelEntry, int32_t idEntry, Findings& f) {
    // Both entries are checked for form first. A set label with an empty ID is reported at the ID
    // entry, and the reverse at the label entry. Only a set ID is looked up, and the target's
    // label is not compared here.
    SingleKey(e, labelEntry, f);
    std::string id = SingleKey(e, idEntry, f);
    bool labelSet = !e.Text(labelEntry).empty();
    bool idSet = !e.Text(idEntry).empty();
    if (labelSet != idSet)
        f.Add(e, labelSet ? idEntry : labelEntry,
              "is empty while [" + std::to_string(labelSet ? labelEntry : idEntry) + "] is set");
    if (idSet) CheckLive(s, e, idEntry, id, f);
}

// Parallel lists: labels and identifiers of the same elements; every identifier live.
void CheckParallelLists(const Survey& s, const Element& e, int32_t labelEntry, int32_t idEntry, Findings& f) {
    // A count mismatch is reported at the ID entry, and every ID is still checked for liveness
    // whatever the counts.
    std::vector<std::string> labels = ListKeys(e, labelEntry, f);
    std::vector<std::string> ids = ListKeys(e, idEntry, f);
    if (labels.size() != ids.size())
        f.Add(e, idEntry,
              "holds " + std::to_string(ids.size()) + " items, [" + std::to_string(labelEntry) + "] " +
                  std::to_string(labels.size()));
    for (const std::string& id : ids) CheckLive(s, e, idEntry, id, f);
}

// ---- project record -----------------------------------------------------------------

void ProjectCodes(const Survey&, const Element& e, Findings& f) {
    // The host may make more entries than the layout names; those are its own.
    CheckCodes(e, fluvanet::ProjectRecordCodes(), true, f);
}

// Reports the item that a trailing list dropped for lacking its final ";".
void ReportLostItem(const Element& e, int32_t entry, const TrailingList& list, Findings& f) {
    if (list.lostLast) f.Add(e, entry, Quoted(e.Text(entry)) + " does not end with \";\"");
}

// The counts and the type checks use the Survey lists parsed in NetworkFindings; only "Gravity"
// and "Pressure" are accepted as types.
void ProjectNetworks(const Survey& s, const Element& e, Findings& f) {
    ReportLostItem(e, pr::kNetworkNames, ReadTrailing(e.Text(pr::kNetworkNames)), f);
    ReportLostItem(e, pr::kNetworkTypes, ReadTrailing(e.Text(pr::kNetworkTypes)), f);
    if (s.networkNames.size() != s.networkTypes.size())
        f.Add(e, pr::kNetworkTypes,
              "holds " + std::to_string(s.networkTypes.size()) + " types for " +
                  std::to_string(s.networkNames.size()) + " networks");
    for (const std::string& type : s.networkTypes)
        if (type != "Gravity" && type != "Pressure") f.Add(e, pr::kNetworkTypes, Quoted(type) + " is no network type");
    // seen finds repeats and reported limits each repeated name to one finding: names "a;b;a;a;"
    // give a single finding for a.
    std::set<std::string> seen, reported;
    for (const std::string& name : s.networkNames)
        if (!seen.insert(name).second && reported.insert(name).second)
            f.Add(e, pr::kNetworkNames, Quoted(name) + " is defined more than once");
}

// Item 1 of the view-style list needs one character per defined network, and items from 2 on are
// view-style point identifiers. With names "A;B;" the visibility string must be 2 characters long.
void ProjectVisibility(const Survey& s, const Element& e, Findings& f) {
    TrailingList styles = ReadTrailing(e.Text(pr::kViewStyles));
    ReportLostItem(e, pr::kViewStyles, styles, f);
    if (styles.items.size() < 2) {
        f.Add(e, pr::kViewStyles, "has no visibility string");
        return;
    }
    int32_t characters = vb::Len(styles.items[1]);
    if (characters != static_cast<int32_t>(s.networkNames.size()))
        f.Add(e, pr::kViewStyles,
              "visibility " + Quoted(styles.items[1]) + " has " + std::to_string(characters) + " characters for " +
                  std::to_string(s.networkNames.size()) + " networks");
}

void ProjectSettings(const Survey& s, const Element& e, Findings& f) {
    // Entry 8: the minimum clearance, then two names per pair.
    std::vector<std::string> pieces = vb::Split(e.Text(pr::kCrossingSettings), ";");
    int16_t count = vb::Count16(pieces.size());
    // count pieces hold count - 1 names after the clearance, an odd number when count is even:
    // "0.3;A" leaves A unpaired, while "0.3;A;B" does not. A single piece holds no names and gives
    // no finding.
    if (count > 1 && count % 2 == 0) f.Add(e, pr::kCrossingSettings, Quoted(pieces.back()) + " has no partner");
    // Every name, paired or not, must be a defined network.
    for (int16_t i = 1; i < count; ++i) {
        const std::string& name = pieces[static_cast<std::size_t>(i)];
        if (!s.NetworkType(name)) f.Add(e, pr::kCrossingSettings, "pair names " + Quoted(name) + ", not defined");
    }
    // Low/high settings may name only Pressure networks; an undefined name and a network of
    // another type are reported differently.
    TrailingList lowHigh = ReadTrailing(e.Text(pr::kLowHighSettings));
    ReportLostItem(e, pr::kLowHighSettings, lowHigh, f);
    for (const std::string& name : lowHigh.items) {
        std::optional<std::string> type = s.NetworkType(name);
        if (!type)
            f.Add(e, pr::kLowHighSettings, Quoted(name) + " is not defined");
        else if (*type != "Pressure")
            f.Add(e, pr::kLowHighSettings, Quoted(name) + " is a " + Quoted(*type) + " network");
    }
}

// Each library entry holds one identifier, the profile-style list one per item, and the view-style
// list one per item from 2 on; each must name a live object. A lost last view-style item is
// reported by ProjectVisibility and not again here.
void ProjectIdentifiers(const Survey& s, const Element& e, Findings& f) {
    CheckLive(s, e, pr::kMaterialLibrary, e.Text(pr::kMaterialLibrary), f);
    CheckLive(s, e, pr::kSizeLibrary, e.Text(pr::kSizeLibrary), f);
    TrailingList profiles = ReadTrailing(e.Text(pr::kProfileStyles));
    ReportLostItem(e, pr::kProfileStyles, profiles, f);
    for (const std::string& id : profiles.items) CheckLive(s, e, pr::kProfileStyles, id, f);
    TrailingList styles = ReadTrailing(e.Text(pr::kViewStyles));
    for (std::size_t i = 2; i < styles.items.size(); ++i) CheckLive(s, e, pr::kViewStyles, styles.items[i], f);
}

// ---- pipes and nodes ----------------------------------------------------------------

// The parts of a network element that pipes and nodes share.
struct ElementKind {
    // Compared with the kind piece of entry 1, and appended to the network type to form entry 2:
    // "Gravity" and "Pipe" give "GravityPipe".
    std::string_view word;  // kind in entry 1 and suffix of entry 2
    const std::vector<int16_t>& codes;
};

// Anything that is not a pipe counts as a node; only the pipe and node rows call this.
ElementKind KindOf(const Element& e) {
    if (fluvanet::element_type::IsPipe(e.type)) return {"Pipe", fluvanet::PipeRecordCodes()};
    return {"Node", fluvanet::NodeRecordCodes()};
}

// Pipe and node records must hold exactly their layout's entries. Pipes sit on a lightweight
// polyline, nodes on a reference of the node block, and both on the layer named by their network
// and " - Network".
void RecordShape(const Survey&, const Element& e, Findings& f) {
    ElementKind kind = KindOf(e);
    CheckCodes(e, kind.codes, false, f);
    auto entity = std::dynamic_pointer_cast<acad::AcadEntity>(e.object);
    if (kind.word == "Pipe" && !std::dynamic_pointer_cast<acad::AcadLWPolyline>(e.object))
        f.Add(e, kWholeRecord, "sits on a " + entity->DxfName() + ", not a lightweight polyline");
    if (kind.word == "Node") {
        auto block = std::dynamic_pointer_cast<acad::AcadBlockReference>(e.object);
        if (!block || block->Name() != fluvanet::kNodeBlockName)
            f.Add(e, kWholeRecord, "sits on a " + entity->DxfName() + " " + entity->BlockName() + ", not a node block");
    }
    // Layer names are compared as the layer table does, without regard to case.
    std::string layer = e.Network() + " - Network";
    if (vb::UCase(entity->Layer()) != vb::UCase(layer))
        f.Add(e, kWholeRecord, "lies on layer " + Quoted(entity->Layer()) + ", not " + Quoted(layer));
}

// Entry 1 needs three pieces: the element's own kind, a defined network and a label. Entry 2 must
// be that network's type followed by the kind, so a node of a Pressure network must have type
// "PressureNode". The type check is skipped when the network is undefined.
void CombinedLabel(const Survey& s, const Element& e, Findings& f) {
    ElementKind kind = KindOf(e);
    if (e.labelPieces.size() != 3)
        f.Add(e, 1, Quoted(e.Text(1)) + " has " + std::to_string(e.labelPieces.size()) + " items, 3 expected");
    if (e.Kind() != kind.word)
        f.Add(e, 1, "kind " + Quoted(e.Kind()) + ", " + Quoted(std::string(kind.word)) + " expected");
    std::optional<std::string> type = s.NetworkType(e.Network());
    if (!type)
        f.Add(e, 1, "network " + Quoted(e.Network()) + " is not defined");
    else if (e.type != *type + std::string(kind.word))
        f.Add(e, 2, "network " + Quoted(e.Network()) + " is a " + Quoted(*type) + " network");
}

void UniqueLabel(const Survey& s, const Element& e, Findings& f) {
    auto uses = s.labelUses.find({e.Network(), e.type, e.Label()});
    // Each element that shares a triple gets its own finding: a label used three times yields
    // three lines, each saying 3.
    if (uses != s.labelUses.end() && uses->second > 1)
        f.Add(e, 1, "label is used by " + std::to_string(uses->second) + " elements of the network");
}

// One end of a pipe and the entries that describe it on both sides.
struct PipeEnd {
    // Printed in messages. The two reference entries belong to the pipe; the two list entries are
    // the node's lists of pipes that start or end there.
    std::string_view name;
    int32_t labelReference, idReference;  // pipe entries
    int32_t nodeLabels, nodeIds;          // node entries listing the pipe
    // Selects the first vertex for the start and the last vertex for the end.
    bool firstVertex;
};
constexpr PipeEnd kStartEnd{"start", pe::kStartNodeLabel, pe::kStartNodeId, ne::kStartPipeLabels, ne::kStartPipeIds,
                            true};
constexpr PipeEnd kEndEnd{"end", pe::kEndNodeLabel, pe::kEndNodeId, ne::kEndPipeLabels, ne::kEndPipeIds, false};

// Checks one end in order. First the reference forms. Then the node: set, live, a node, in the
// same network and with the same label. Then that the node lists this pipe once, with its label at
// the same index. Last, that the vertex lies on the node's insertion point. Each of the first
// three failures stops the check.
void CheckPipeEnd(const Survey& s, const Element& pipe, const PipeEnd& end, Findings& f) {
    std::string what = std::string(end.name) + " node";
    std::string labelKey = SingleKey(pipe, end.labelReference, f);
    std::string idKey = SingleKey(pipe, end.idReference, f);
    if (pipe.Text(end.idReference).empty()) {
        f.Add(pipe, end.idReference, "names no " + what);
        return;
    }
    std::optional<Element> node = s.Resolve(idKey);
    if (!node) {
        f.Add(pipe, end.idReference, what + " " + Quoted(idKey) + " is no live object");
        return;
    }
    if (!fluvanet::element_type::IsNode(node->type)) {
        f.Add(pipe, end.idReference, what + " " + idKey + " is a " + Quoted(node->type) + ", not a node");
        return;
    }
    if (node->Network() != pipe.Network())
        f.Add(pipe, end.idReference, what + " " + idKey + " belongs to network " + Quoted(node->Network()));
    if (labelKey != node->Label())
        f.Add(pipe, end.labelReference, "says " + Quoted(labelKey) + ", the " + what + " is " + Quoted(node->Label()));

    // The node's lists are read without reporting their form; NodePipes reports that on the node
    // itself.
    std::vector<std::string> ids = ReadList(node->Text(end.nodeIds)).keys;
    std::vector<std::string> labels = ReadList(node->Text(end.nodeLabels)).keys;
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (ids[k] == pipe.id) positions.push_back(k);
    std::string nodeEntry = "[" + std::to_string(end.nodeIds) + "]";
    // No listing and several listings are both one finding; only a single listing has an index at
    // which to compare the label.
    if (positions.size() != 1)
        f.Add(pipe, end.idReference,
              "is listed " + std::to_string(positions.size()) + " times in " + nodeEntry + " of its " + what);
    else if (positions[0] >= labels.size() || labels[positions[0]] != pipe.Label())
        f.Add(pipe, end.idReference,
              what + " lists it in " + nodeEntry + " at " + std::to_string(positions[0]) + " but not its label in [" +
                  std::to_string(end.nodeLabels) + "]");

    auto polyline = std::dynamic_pointer_cast<acad::AcadLWPolyline>(pipe.object);
    auto block = std::dynamic_pointer_cast<acad::AcadBlockReference>(node->object);
    // RecordShape reports a wrong entity kind; here the geometry is simply skipped.
    if (!polyline || !block) return;
    std::vector<double> v = polyline->Coordinates();
    // Coordinates are x, y pairs, so the last vertex starts two values from the end.
    std::size_t at = end.firstVertex ? 0 : v.size() - 2;
    // For example, 10.000001 and 10.000004 both round to 10.00000 and match, while 10.000004 and
    // 10.000006 round apart and are reported although they are only 0.000002 apart.
    acad::Point3 p = block->InsertionPoint();
    // Coincidence is equality after rounding both sides to 5 decimals.
    if (vb::Round(v[at], 5) != vb::Round(p[0], 5) || vb::Round(v[at + 1], 5) != vb::Round(p[1], 5))
        f.Add(pipe, end.idReference,
              std::string(end.firstVertex ? "first" : "last") + " vertex (" + vb::CStr(v[at]) + ", " +
                  vb::CStr(v[at + 1]) + ") is not at the " + what + " (" + vb::CStr(p[0]) + ", " +
                  vb::CStr(p[1]) + ")");
}

void PipeEnds(const Survey& s, const Element& e, Findings& f) {
    CheckPipeEnd(s, e, kStartEnd, f);
    CheckPipeEnd(s, e, kEndEnd, f);
}

// The label-block and arrow entries are single references, the crossing and profile entries
// parallel lists. Whether those objects point back is checked from their own side.
void PipeReferences(const Survey& s, const Element& e, Findings& f) {
    CheckReferencePair(s, e, pe::kLabelBlockLabel, pe::kLabelBlockId, f);
    CheckReferencePair(s, e, pe::kArrowLabel, pe::kArrowId, f);
    CheckParallelLists(s, e, pe::kCrossingLabels, pe::kCrossingIds, f);
    CheckParallelLists(s, e, pe::kProfileLabels, pe::kProfileIds, f);
}

// Levels are real numbers: a NaN or infinite one poisons every level worked out from it.
void CheckLevels(const Element& e, std::initializer_list<int32_t> entries, Findings& f) {
    // Entries past the end of the record are skipped; CheckCodes reports the shortness.
    for (int32_t entry : entries) {
        if (entry >= e.Count()) continue;
        const com::Variant& value = e.values[static_cast<std::size_t>(entry)];
        // Doubles are used as stored, other numeric variants go through CDbl and anything else
        // through Val of its text. A text that reads as 0 therefore passes; only NaN and
        // infinities are reported.
        const double level = value.Type() == com::VarType::Double ? value.Dbl()
                             : value.IsNumber()                     ? vb::CDbl(value)
                                                                    : vb::Val(vb::CStr(value));
        if (!std::isfinite(level))
            f.Add(e, entry, std::string("level ") + (std::isnan(level) ? "NaN" : "infinite") + " is not a finite number");
    }
}

void PipeLevels(const Survey&, const Element& e, Findings& f) { CheckLevels(e, {pe::kStartInvert, pe::kEndInvert}, f); }
void NodeLevels(const Survey&, const Element& e, Findings& f) { CheckLevels(e, {ne::kGroundLevel, ne::kSumpLevel}, f); }

// The node-side mirror of CheckPipeEnd. For each end the two pipe lists must have equal lengths.
// Every listed pipe must be live, be a pipe, and name this node in its own start or end ID
// reference.
void NodePipes(const Survey& s, const Element& e, Findings& f) {
    for (const PipeEnd* end : {&kStartEnd, &kEndEnd}) {
        std::vector<std::string> labels = ListKeys(e, end->nodeLabels, f);
        std::vector<std::string> ids = ListKeys(e, end->nodeIds, f);
        if (labels.size() != ids.size())
            f.Add(e, end->nodeIds,
                  "holds " + std::to_string(ids.size()) + " pipes, [" + std::to_string(end->nodeLabels) + "] " +
                      std::to_string(labels.size()));
        for (const std::string& id : ids) {
            std::optional<Element> pipe = s.Resolve(id);
            if (!pipe)
                f.Add(e, end->nodeIds, Quoted(id) + " is no live object");
            else if (!fluvanet::element_type::IsPipe(pipe->type))
                f.Add(e, end->nodeIds, id + " is a " + Quoted(pipe->type) + ", not a pipe");
            else if (ReadSingle(pipe->Text(end->idReference)).key != e.id)
                f.Add(e, end->nodeIds,
                      "pipe " + Quoted(pipe->Label()) + " names " + Quoted(pipe->Text(end->idReference)) + " as its " +
                          std::string(end->name) + " node");
        }
    }
}

void NodeReferences(const Survey& s, const Element& e, Findings& f) {
    CheckReferencePair(s, e, ne::kLabelBlockLabel, ne::kLabelBlockId, f);
    CheckReferencePair(s, e, ne::kLowHighLabel, ne::kLowHighId, f);
}

// ---- low/high markers ---------------------------------------------------------------

// A marker: a reference of a marker block at its node, named by the node's [13] and [14].
void LowHighMarker(const Survey& s, const Element& e, Findings& f) {
    // Checks the layout, block name, entry 1 and layer first, then follows [4] to the node; a
    // missing target or one that is not a node stops the check before the back-references.
    CheckCodes(e, {1001, 1000, 1000, 1000, 1000}, false, f);
    auto block = std::dynamic_pointer_cast<acad::AcadBlockReference>(e.object);
    if (!block || (block->Name() != "Fluvamap_LowPoint" && block->Name() != "Fluvamap_HighPoint")) {
        auto entity = std::dynamic_pointer_cast<acad::AcadEntity>(e.object);
        f.Add(e, kWholeRecord, "sits on a " + entity->DxfName() + " " + entity->BlockName() + ", not a marker block");
    }
    if (e.labelPieces.size() != 3 || e.Kind() != "LowHigh")
        f.Add(e, 1, Quoted(e.Text(1)) + " is not \"LowHigh;\" & network & \";\" & label");
    // The layer is the network followed by " - Low&High Points", compared without regard to case.
    std::string layer = e.Network() + " - Low&High Points";
    auto entity = std::dynamic_pointer_cast<acad::AcadEntity>(e.object);
    if (vb::UCase(entity->Layer()) != vb::UCase(layer))
        f.Add(e, kWholeRecord, "lies on layer " + Quoted(entity->Layer()) + ", not " + Quoted(layer));

    std::string labelKey = SingleKey(e, 3, f);
    std::string idKey = SingleKey(e, 4, f);
    std::optional<Element> node = s.Resolve(idKey);
    if (!node) {
        f.Add(e, 4, "node " + Quoted(idKey) + " is no live object");
        return;
    }
    if (!fluvanet::element_type::IsNode(node->type)) {
        f.Add(e, 4, idKey + " is a " + Quoted(node->type) + ", not a node");
        return;
    }
    if (labelKey != node->Label())
        f.Add(e, 3, "says " + Quoted(labelKey) + ", the node is " + Quoted(node->Label()));
    if (e.Network() != node->Network())
        f.Add(e, 1, "network " + Quoted(e.Network()) + ", its node's is " + Quoted(node->Network()));
    // A marker's label is its node's label with "LowHigh" appended: node M1 gives M1LowHigh.
    if (e.Label() != node->Label() + "LowHigh")
        f.Add(e, 1, "label " + Quoted(e.Label()) + " is not the node's label & \"LowHigh\"");
    // The node must name this marker back, by ID in its low/high ID entry and by label in its
    // low/high label entry.
    if (ReadSingle(node->Text(ne::kLowHighId)).key != e.id)
        f.Add(e, 4, "node " + Quoted(node->Label()) + " names " + Quoted(node->Text(ne::kLowHighId)) + " in [14]");
    if (ReadSingle(node->Text(ne::kLowHighLabel)).key != e.Label())
        f.Add(e, 4, "node " + Quoted(node->Label()) + " names " + Quoted(node->Text(ne::kLowHighLabel)) + " in [13]");
    auto nodeBlock = std::dynamic_pointer_cast<acad::AcadBlockReference>(node->object);
    if (!block || !nodeBlock) return;
    // Marker and node must coincide after rounding to 5 decimals, as pipe ends do.
    acad::Point3 at = block->InsertionPoint(), p = nodeBlock->InsertionPoint();
    if (vb::Round(at[0], 5) != vb::Round(p[0], 5) || vb::Round(at[1], 5) != vb::Round(p[1], 5))
        f.Add(e, kWholeRecord, "stands at (" + vb::CStr(at[0]) + ", " + vb::CStr(at[1]) + "), its node at (" +
                                   vb::CStr(p[0]) + ", " + vb::CStr(p[1]) + ")");
}

// ---- view-style points --------------------------------------------------------------

const std::vector<int16_t>& ViewStylePointCodes() {
    // Built once on first use: 43 entries, 1001 at entry 0 and 1000 everywhere else.
    static const std::vector<int16_t> codes = [] {
        std::vector<int16_t> c(43, 1000);
        c[0] = 1001;
        return c;
    }();
    return codes;
}

// Exactly the 43-entry layout; entry 1 must split into three pieces with empty kind and network,
// so the name cannot contain ";".
void ViewStylePointRecord(const Survey&, const Element& e, Findings& f) {
    CheckCodes(e, ViewStylePointCodes(), false, f);
    // ";;" & name: no kind, no network, and a name without ";".
    if (e.labelPieces.size() != 3 || !e.Kind().empty() || !e.Network().empty())
        f.Add(e, 1, Quoted(e.Text(1)) + " is not \";;\" and a style name");
}

// The point must stand at exactly (0, 0, 0) without rounding, lie on layer "0" compared with case,
// and be invisible; each failure is its own finding.
void ViewStylePointShape(const Survey&, const Element& e, Findings& f) {
    auto point = std::dynamic_pointer_cast<acad::AcadPoint>(e.object);
    if (!point) {
        f.Add(e, kWholeRecord, "sits on a " + std::dynamic_pointer_cast<acad::AcadEntity>(e.object)->DxfName() +
                                   ", not a point");
        return;
    }
    acad::Point3 p = point->Coordinates();
    if (p[0] != 0 || p[1] != 0 || p[2] != 0) f.Add(e, kWholeRecord, "does not stand at (0, 0, 0)");
    if (point->Layer() != "0") f.Add(e, kWholeRecord, "lies on layer " + Quoted(point->Layer()) + ", not \"0\"");
    if (point->Visible()) f.Add(e, kWholeRecord, "is visible");
}

// Listed once in the project's view-style list, or no style reaches it.
void ViewStylePointListed(const Survey& s, const Element& e, Findings& f) {
    // Re-reads the project record for every point. Items from index 2 of the view-style list are
    // point identifiers, and this point's must appear exactly once. A list of fewer than three
    // items counts as 0 listings.
    std::vector<std::string> items = ReadTrailing(ReadElement(s.doc.ModelSpace()).Text(pr::kViewStyles)).items;
    std::size_t listed = items.size() > 2 ? std::count(items.begin() + 2, items.end(), e.id) : 0;
    if (listed != 1) f.Add(e, kWholeRecord, "is listed " + std::to_string(listed) + " times in the view-style list");
}

// ---- profiles, their plan annotations and profile styles ----------------------------

// 1001, then texts; `integers` the entries of code 1070.
std::vector<int16_t> TextCodes(std::size_t count, std::initializer_list<std::size_t> integers = {}) {
    // TextCodes(16, {15}) gives 1001, then fourteen 1000s, then 1070 at entry 15.
    std::vector<int16_t> codes(count, 1000);
    codes[0] = 1001;
    for (std::size_t k : integers) codes[k] = 1070;
    return codes;
}

// Items 1 to the last of a list whose every item is preceded by ";".
std::vector<std::string> LeadingPieces(const std::string& text) {
    // ";0;1" gives "0" and "1". The first piece is dropped without checking that it is empty, and
    // unlike ReadList no prefix is required.
    std::vector<std::string> pieces = vb::Split(text, ";");
    if (!pieces.empty()) pieces.erase(pieces.begin());
    return pieces;
}

void CheckBlockReference(const Element& e, Findings& f) {
    if (!std::dynamic_pointer_cast<acad::AcadBlockReference>(e.object))
        f.Add(e, kWholeRecord,
              "sits on a " + std::dynamic_pointer_cast<acad::AcadEntity>(e.object)->DxfName() +
                  ", not a block reference");
}

// Only the piece count and the kind are checked; the network and name pieces may be anything.
void CheckCombined(const Element& e, const std::string& kind, Findings& f) {
    if (e.labelPieces.size() != 3 || e.Kind() != kind)
        f.Add(e, 1, Quoted(e.Text(1)) + " is not " + Quoted(kind) + " with a network and a name");
}

// The live element a single reference names, reported when missing or of another type.
std::optional<Element> Referenced(const Survey& s, const Element& e, int32_t entry, std::string_view type,
                                  Findings& f) {
    // Returns the element only when the key names a live object of exactly this type. A text out
    // of form is also reported by SingleKey, so one bad entry can yield two findings.
    std::string key = SingleKey(e, entry, f);
    std::optional<Element> other = s.Resolve(key);
    if (!other)
        f.Add(e, entry, Quoted(key) + " names no live object");
    else if (other->type != type)
        f.Add(e, entry, key + " is a " + Quoted(other->type) + ", not a " + Quoted(std::string(type)));
    else
        return other;
    return std::nullopt;
}

void ProfileShape(const Survey&, const Element& e, Findings& f) {
    // Sixteen entries, the last carrying the integer code; its text must still read "0" or "1".
    CheckCodes(e, TextCodes(16, {15}), false, f);
    CheckBlockReference(e, f);
    CheckCombined(e, "Profile", f);
    std::string flag = e.Text(15);
    if (flag != "0" && flag != "1") f.Add(e, 15, "update flag " + Quoted(flag) + " is neither 0 nor 1");
}

// [4], [5], [6] describe the same pipes; each pipe names the profile back at one position of
// its parallel [22] and [23], and no other pipe names it.
void ProfilePipes(const Survey& s, const Element& e, Findings& f) {
    // Labels in [4] and IDs in [5] are reference lists, while directions in [6] are bare values,
    // each led by ";".
    std::vector<std::string> labels = ListKeys(e, 4, f);
    std::vector<std::string> ids = ListKeys(e, 5, f);
    std::vector<std::string> directions = LeadingPieces(e.Text(6));
    if (ids.size() != labels.size() || directions.size() != labels.size())
        f.Add(e, 5,
              std::to_string(labels.size()) + " labels, " + std::to_string(ids.size()) + " identifiers, " +
                  std::to_string(directions.size()) + " directions");
    for (const std::string& d : directions)
        if (d != "0" && d != "1") f.Add(e, 6, "direction " + Quoted(d) + " is neither 0 nor 1");
    // A pipe that does not resolve is reported and skipped, so its label and back-reference go
    // unchecked; labels are compared only where [4] has an item at that index.
    for (std::size_t k = 0; k < ids.size(); ++k) {
        std::optional<Element> pipe = s.Resolve(ids[k]);
        if (!pipe || !fluvanet::element_type::IsPipe(pipe->type)) {
            f.Add(e, 5, Quoted(ids[k]) + " names no live pipe");
            continue;
        }
        if (k < labels.size() && labels[k] != pipe->Label())
            f.Add(e, 4, "says " + Quoted(labels[k]) + ", pipe " + ids[k] + " is " + Quoted(pipe->Label()));
        if (pipe->Network() != e.Network())
            f.Add(e, 5, "pipe " + ids[k] + " belongs to network " + Quoted(pipe->Network()));
        std::vector<std::string> names = ReadList(pipe->Text(pe::kProfileLabels)).keys;
        std::vector<std::string> profiles = ReadList(pipe->Text(pe::kProfileIds)).keys;
        bool named = false;
        // Named back when any index of the pipe's profile ID list holds this profile and the label
        // list holds its label at the same index.
        for (std::size_t p = 0; p < profiles.size(); ++p)
            named = named || (profiles[p] == e.id && p < names.size() && names[p] == e.Label());
        if (!named) f.Add(e, 5, "pipe " + Quoted(pipe->Label()) + " does not name the profile back in [22], [23]");
    }
    // The reverse direction: any pipe whose profile list names this profile must appear in [5]; a
    // pipe naming it twice is reported twice.
    for (const Element& other : s.elements) {
        if (!fluvanet::element_type::IsPipe(other.type)) continue;
        for (const std::string& key : ReadList(other.Text(pe::kProfileIds)).keys)
            if (key == e.id && std::find(ids.begin(), ids.end(), other.id) == ids.end())
                f.Add(e, 5, "does not list pipe " + Quoted(other.Label()) + ", which names it");
    }
}

void ProfileStyleAndPlan(const Survey& s, const Element& e, Findings& f) {
    // The point in [8] must be a profile style point whose label is the style name in [7], and it
    // must list this profile among its [4] identifiers.
    if (std::optional<Element> style = Referenced(s, e, 8, fluvanet::element_type::kProfileStylePoint, f)) {
        if (style->Label() != SingleKey(e, 7, f))
            f.Add(e, 7, "says style " + Quoted(SingleKey(e, 7, f)) + ", its point is " + Quoted(style->Label()));
        std::vector<std::string> listed = ReadList(style->Text(4)).keys;
        if (std::find(listed.begin(), listed.end(), e.id) == listed.end())
            f.Add(e, 8, "style " + Quoted(style->Label()) + " does not list the profile in [4]");
    }
    // The plan references [9] and [10] are optional but must come together. When set, [9] must be
    // the profile label followed by "PlanAnno", so L1 gives L1PlanAnno, and the annotation's [4]
    // must name this profile.
    bool labelSet = !e.Text(9).empty(), idSet = !e.Text(10).empty();
    if (labelSet != idSet) f.Add(e, labelSet ? 10 : 9, "is empty while the other plan reference is set");
    if (!idSet) return;
    if (SingleKey(e, 9, f) != e.Label() + "PlanAnno") f.Add(e, 9, Quoted(e.Text(9)) + " is not the plan's label");
    if (std::optional<Element> plan = Referenced(s, e, 10, fluvanet::element_type::kProfilePlanAnno, f))
        if (ReadSingle(plan->Text(4)).key != e.id) f.Add(e, 10, "plan annotation " + plan->id + " names another profile");
}

// The mirror of the plan half of ProfileStyleAndPlan. Five texts on a block reference with kind
// ProfilePlanAnno. [3] followed by "PlanAnno" must equal the label, and [4] must be a live profile
// whose [10] names this annotation.
void PlanAnnoRecord(const Survey& s, const Element& e, Findings& f) {
    CheckCodes(e, TextCodes(5), false, f);
    CheckBlockReference(e, f);
    CheckCombined(e, "ProfilePlanAnno", f);
    if (SingleKey(e, 3, f) + "PlanAnno" != e.Label()) f.Add(e, 3, Quoted(e.Text(3)) + " does not match the label");
    if (std::optional<Element> profile = Referenced(s, e, 4, fluvanet::element_type::kProfile, f))
        if (ReadSingle(profile->Text(10)).key != e.id) f.Add(e, 4, "profile " + profile->id + " names another plan");
}

// A profile's drawing is one profile's: every reference of the block that a profile or its
// plan annotation stands on carries that profile's network and name.
void OneProfilePerBlock(const Survey& s, const Element& e, Findings& f) {
    // The name of the block an element references, or "" for any other object, which skips the
    // check.
    auto blockOf = [](const Element& x) {
        auto reference = std::dynamic_pointer_cast<acad::AcadBlockReference>(x.object);
        return reference ? reference->Name() : std::string();
    };
    const std::string block = blockOf(e);
    if (block.empty()) return;
    for (const Element& other : s.elements) {
        // Only elements of the same type on the same block are compared, and an element always
        // matches itself. The first one that differs gives a single finding and ends the check.
        if (other.type != e.type || blockOf(other) != block) continue;
        if (other.Network() != e.Network() || other.Label() != e.Label()) {
            f.Add(e, 1, "shares block " + Quoted(block) + " with " + other.id + " of " + Quoted(other.Network()) + ", " +
                            Quoted(other.Label()));
            return;
        }
    }
}

void StylePointShape(const Survey& s, const Element& e, Findings& f) {
    // Twenty-one text entries on an invisible point on layer "0", with entry 1 as ";;" and a name.
    CheckCodes(e, TextCodes(21), false, f);
    auto point = std::dynamic_pointer_cast<acad::AcadPoint>(e.object);
    if (!point || point->Visible() || point->Layer() != "0")
        f.Add(e, kWholeRecord, "is not an invisible point on layer \"0\"");
    if (e.labelPieces.size() != 3 || !e.Kind().empty() || !e.Network().empty())
        f.Add(e, 1, Quoted(e.Text(1)) + " is not \";;\" and a name");
    // The project's profile-style list must hold this point's identifier exactly once.
    Element project = ReadElement(s.doc.ModelSpace());
    std::vector<std::string> listed = ReadTrailing(project.Text(pr::kProfileStyles)).items;
    if (std::count(listed.begin(), listed.end(), e.id) != 1)
        f.Add(e, kWholeRecord, "is not listed once in project entry 10");
}

// [3], [4], [20] parallel: item k of each the name, block and network of one live profile
// drawn with this style.
void StylePointProfiles(const Survey& s, const Element& e, Findings& f) {
    std::vector<std::string> names = ListKeys(e, 3, f);
    std::vector<std::string> ids = ListKeys(e, 4, f);
    std::vector<std::string> networks = LeadingPieces(e.Text(20));
    // Lists of different lengths cannot be paired item by item, so one finding ends the check.
    if (ids.size() != names.size() || networks.size() != names.size()) {
        f.Add(e, 20,
              std::to_string(names.size()) + " names, " + std::to_string(ids.size()) + " profiles, " +
                  std::to_string(networks.size()) + " networks");
        return;
    }
    for (std::size_t k = 0; k < ids.size(); ++k) {
        std::optional<Element> profile = s.Resolve(ids[k]);
        if (!profile || profile->type != fluvanet::element_type::kProfile) {
            f.Add(e, 4, Quoted(ids[k]) + " names no live profile");
            continue;
        }
        // Item k of the three lists must match profile k's label and network, and the profile's
        // [8] must name this style.
        if (profile->Label() != names[k] || profile->Network() != networks[k])
            f.Add(e, 3, "item " + std::to_string(k) + " says " + Quoted(networks[k] + "/" + names[k]) + ", profile " +
                            ids[k] + " is " + Quoted(profile->Network() + "/" + profile->Label()));
        if (ReadSingle(profile->Text(8)).key != e.id) f.Add(e, 4, "profile " + ids[k] + " names another style");
    }
}

// ---- library points ---------------------------------------------------------------

// The parallel pairs of list entries of a library point (names or sizes, then counts).
struct LibraryList {
    // Entries of a trailing list of texts and of its trailing list of counts, which run in
    // parallel.
    int32_t texts, counts;
    // Texts in a box list must contain "x".
    bool box;  // sizes "W" "x" "H"
};
const std::vector<LibraryList> kMaterialLists{{3, 4, false}};
// A size library has four pairs, the second and the fourth holding box sizes.
const std::vector<LibraryList> kSizeLists{{3, 4, false}, {5, 6, true}, {7, 8, false}, {9, 10, true}};

// Any type other than the material library point takes the size-library lists.
const std::vector<LibraryList>& ListsOf(const Element& e) {
    return e.type == fluvanet::element_type::kMaterialLibraryPoint ? kMaterialLists : kSizeLists;
}

void LibraryShape(const Survey&, const Element& e, Findings& f) {
    const std::vector<LibraryList>& lists = ListsOf(e);
    // The record ends at the last counts entry: 5 entries for a material library, whose counts are
    // at 4, and 11 for a size library, whose last counts are at 10.
    std::vector<int16_t> codes(static_cast<std::size_t>(lists.back().counts + 1), 1000);
    codes[0] = 1001;
    CheckCodes(e, codes, false, f);
    if (!std::dynamic_pointer_cast<acad::AcadPoint>(e.object))
        f.Add(e, kWholeRecord, "sits on a " + std::dynamic_pointer_cast<acad::AcadEntity>(e.object)->DxfName() +
                                   ", not a point");
    if (e.labelPieces.size() != 3 || !e.Kind().empty() || !e.Network().empty())
        f.Add(e, 1, Quoted(e.Text(1)) + " is not a combined label without kind and network");
}

void LibraryEntries(const Survey&, const Element& e, Findings& f) {
    for (const LibraryList& list : ListsOf(e)) {
        // For each pair: both lists end in ";", they have equal lengths, every count is numeric,
        // the texts are unique, and box texts contain "x".
        TrailingList texts = ReadTrailing(e.Text(list.texts));
        TrailingList counts = ReadTrailing(e.Text(list.counts));
        ReportLostItem(e, list.texts, texts, f);
        ReportLostItem(e, list.counts, counts, f);
        if (texts.items.size() != counts.items.size())
            f.Add(e, list.counts,
                  "holds " + std::to_string(counts.items.size()) + " counts, [" + std::to_string(list.texts) + "] " +
                      std::to_string(texts.items.size()) + " items");
        for (const std::string& count : counts.items)
            if (!vb::IsNumeric(com::Variant(count))) f.Add(e, list.counts, Quoted(count) + " is not a number");
        std::set<std::string> seen;
        for (const std::string& text : texts.items) {
            // Every repeat is reported, so "a;a;a;" gives two findings.
            if (!seen.insert(text).second) f.Add(e, list.texts, Quoted(text) + " is listed more than once");
            // InStr counts from 1 and gives 0 when "x" is absent.
            if (list.box && vb::InStr(text, "x") == 0) f.Add(e, list.texts, Quoted(text) + " holds no \"x\"");
        }
    }
}

// ---- label blocks and direction arrows -----------------------------------------------

// A label block or arrow names its owner in [3] and [4]; the owner names it back in one
// pair of entries (a node has no arrow).
struct Link {
    // Appended to the owner's label to form this element's label: P1 gives P1Annotation or
    // P1Arrow.
    std::string_view kind;  // after the owner's label in entry 1, and the element type
    int32_t pipeLabel, pipeId;
    // The node's pair naming its label block back; -1 means a node cannot own this link.
    int32_t nodeLabel, nodeId;  // -1: nodes have none
    std::string_view layerSuffix;
};
constexpr Link kLabelBlockLink{"Annotation", pe::kLabelBlockLabel, pe::kLabelBlockId, ne::kLabelBlockLabel,
                               ne::kLabelBlockId, " - Annotation"};
constexpr Link kArrowLink{"Arrow", pe::kArrowLabel, pe::kArrowId, -1, -1, " - Arrow"};

// Checks the layout, an empty kind in entry 1, and the layer formed by the network and the suffix.
// Then the owner named by [3] and [4], its label and network, its back-references, and last the
// block name. A missing owner, or one of the wrong kind, stops the check before the
// back-references.
void CheckLink(const Survey& s, const Element& e, const Link& link, Findings& f) {
    CheckCodes(e, {1001, 1000, 1000, 1000, 1000}, false, f);
    if (e.labelPieces.size() != 3 || !e.Kind().empty())
        f.Add(e, 1, Quoted(e.Text(1)) + " is not \";\" & network & \";\" & label");
    auto entity = std::dynamic_pointer_cast<acad::AcadEntity>(e.object);
    std::string layer = e.Network() + std::string(link.layerSuffix);
    if (vb::UCase(entity->Layer()) != vb::UCase(layer))
        f.Add(e, kWholeRecord, "lies on layer " + Quoted(entity->Layer()) + ", not " + Quoted(layer));

    std::string labelKey = SingleKey(e, 3, f);
    std::string idKey = SingleKey(e, 4, f);
    std::optional<Element> owner = s.Resolve(idKey);
    if (!owner) {
        f.Add(e, 4, "owner " + Quoted(idKey) + " is no live object");
        return;
    }
    bool pipe = fluvanet::element_type::IsPipe(owner->type);
    // An arrow whose owner is a node fails here, because kArrowLink has no node entries.
    bool node = fluvanet::element_type::IsNode(owner->type) && link.nodeId >= 0;
    if (!pipe && !node) {
        f.Add(e, 4, idKey + " is a " + Quoted(owner->type) + ", not its owner");
        return;
    }
    if (labelKey != owner->Label())
        f.Add(e, 3, "says " + Quoted(labelKey) + ", the owner is " + Quoted(owner->Label()));
    if (e.Label() != owner->Label() + std::string(link.kind))
        f.Add(e, 1, "label " + Quoted(e.Label()) + " is not the owner's label & " + Quoted(std::string(link.kind)));
    if (e.Network() != owner->Network())
        f.Add(e, 1, "network " + Quoted(e.Network()) + ", its owner's is " + Quoted(owner->Network()));
    // The back-reference entries are the owner's: the pipe pair for a pipe owner, the node pair
    // for a node owner.
    int32_t backLabel = pipe ? link.pipeLabel : link.nodeLabel;
    int32_t backId = pipe ? link.pipeId : link.nodeId;
    if (ReadSingle(owner->Text(backId)).key != e.id)
        f.Add(e, 4, "owner " + Quoted(owner->Label()) + " names " + Quoted(owner->Text(backId)) + " in [" +
                        std::to_string(backId) + "]");
    if (ReadSingle(owner->Text(backLabel)).key != e.Label())
        f.Add(e, 4, "owner " + Quoted(owner->Label()) + " names " + Quoted(owner->Text(backLabel)) + " in [" +
                        std::to_string(backLabel) + "]");

    auto block = std::dynamic_pointer_cast<acad::AcadBlockReference>(e.object);
    // Label blocks use a block per owner type, "Fluvamap_" followed by the type and "Attribute";
    // arrows all use the direction-arrow block. Names compare without regard to case.
    std::string expected = link.nodeId >= 0 ? "Fluvamap_" + owner->type + "Attribute" : "Fluvamap_DirectionArrow";
    if (!block || vb::UCase(block->Name()) != vb::UCase(expected))
        f.Add(e, kWholeRecord, "sits on a " + entity->DxfName() + " " + entity->BlockName() + ", not " + expected);
}

void LabelBlockRecord(const Survey& s, const Element& e, Findings& f) { CheckLink(s, e, kLabelBlockLink, f); }
void ArrowRecord(const Survey& s, const Element& e, Findings& f) { CheckLink(s, e, kArrowLink, f); }

// ---- the tables ---------------------------------------------------------------------

// ---- crossing annotations and their leader lines ------------------------------------

const std::vector<int16_t>& CrossingAnnotationCodes() {
    // Built once: the 17-entry text layout with entries 7, 8 and 11 changed to 1040.
    static const std::vector<int16_t> codes = [] {
        std::vector<int16_t> c = TextCodes(17);
        c[7] = c[8] = c[11] = 1040;
        return c;
    }();
    return codes;
}

// Entry 1 must read as kind, an empty network and a label, because the two pipes' networks are
// kept in entries of their own.
void CheckCrossingCombined(const Element& e, const std::string& kind, Findings& f) {
    if (e.labelPieces.size() != 3 || e.Kind() != kind || !e.Network().empty())
        f.Add(e, 1, Quoted(e.Text(1)) + " is not " + Quoted(kind + ";;") + " and a label");
}

// The entity on its layer, compared as the layer table does, without regard to case.
void CheckLayer(const Element& e, const std::string& layer, Findings& f) {
    auto entity = std::dynamic_pointer_cast<acad::AcadEntity>(e.object);
    if (vb::UCase(entity->Layer()) != vb::UCase(layer))
        f.Add(e, kWholeRecord, "lies on layer " + Quoted(entity->Layer()) + ", not " + Quoted(layer));
}

// One pipe of the crossing: a live pipe of the network and label the annotation names,
// listing the annotation once in [21] and, at the same position, its label in [20].
void CheckCrossingPipe(const Survey& s, const Element& e, int32_t netEntry, int32_t labelEntry, int32_t idEntry,
                       Findings& f) {
    // netEntry holds plain network text, while labelEntry and idEntry are single references; a key
    // that does not resolve to a pipe stops the check.
    std::string key = SingleKey(e, idEntry, f);
    std::optional<Element> pipe = s.Resolve(key);
    if (!pipe || !fluvanet::element_type::IsPipe(pipe->type)) {
        f.Add(e, idEntry, Quoted(key) + " names no live pipe");
        return;
    }
    if (pipe->Network() != e.Text(netEntry) || pipe->Label() != SingleKey(e, labelEntry, f))
        f.Add(e, labelEntry,
              "says " + Quoted(e.Text(netEntry) + "/" + SingleKey(e, labelEntry, f)) + ", pipe " + key + " is " +
                  Quoted(pipe->Network() + "/" + pipe->Label()));
    std::vector<std::string> ids = ReadList(pipe->Text(pe::kCrossingIds)).keys;
    std::vector<std::string> labels = ReadList(pipe->Text(pe::kCrossingLabels)).keys;
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (ids[k] == e.id) positions.push_back(k);
    // No listing and several listings are both one finding; a single listing must hold this
    // annotation's label at the same index of the pipe's label list.
    if (positions.size() != 1)
        f.Add(e, idEntry, "pipe " + Quoted(pipe->Label()) + " lists it " + std::to_string(positions.size()) + " times");
    else if (positions[0] >= labels.size() || labels[positions[0]] != e.Label())
        f.Add(e, idEntry, "pipe " + Quoted(pipe->Label()) + " lists it without its label at the same place");
}

void CrossingAnnotationRecord(const Survey& s, const Element& e, Findings& f) {
    CheckCodes(e, CrossingAnnotationCodes(), false, f);
    auto block = std::dynamic_pointer_cast<acad::AcadBlockReference>(e.object);
    static const std::set<std::string> kBlocks{"Fluvamap_CrossingAnno_S1", "Fluvamap_CrossingAnno_S2",
                                               "Fluvamap_CrossingAnno_S3"};
    if (!block || kBlocks.count(block->Name()) == 0)
        f.Add(e, kWholeRecord, "is not a reference of a crossing annotation block");
    CheckLayer(e, "Crossing Point Annotation Text", f);
    CheckCrossingCombined(e, "CPA", f);
    // Joins both networks and labels: networks A and B with pipes P1 and P2 give AP1BP2, so the
    // label must be AP1BP2Annotation and [14] AP1BP2Line.
    std::string pair = e.Text(3) + SingleKey(e, 5, f) + e.Text(4) + SingleKey(e, 6, f);
    if (e.Label() != pair + "Annotation") f.Add(e, 1, "label " + Quoted(e.Label()) + " does not name its pipes");
    if (SingleKey(e, 14, f) != pair + "Line") f.Add(e, 14, Quoted(e.Text(14)) + " is not the leader's label");
    // Only the piece count of [16] is checked, not the values.
    if (vb::Split(e.Text(16), ";").size() != 2) f.Add(e, 16, Quoted(e.Text(16)) + " is not x;y");
    // Entries 3, 5 and 12 describe the first pipe, and entries 4, 6 and 13 the second.
    CheckCrossingPipe(s, e, 3, 5, 12, f);
    CheckCrossingPipe(s, e, 4, 6, 13, f);
}

void CrossingAnnotationLeader(const Survey& s, const Element& e, Findings& f) {
    // The leader in [15] must be a crossing-point line whose [4] names this annotation; both must
    // be shown or both hidden.
    std::optional<Element> leader = Referenced(s, e, 15, fluvanet::element_type::kCrossingPointLine, f);
    if (!leader) return;
    if (ReadSingle(leader->Text(4)).key != e.id) f.Add(e, 15, "leader " + leader->id + " names another annotation");
    auto own = std::dynamic_pointer_cast<acad::AcadEntity>(e.object);
    auto line = std::dynamic_pointer_cast<acad::AcadEntity>(leader->object);
    if (own->Visible() != line->Visible()) f.Add(e, 15, "is shown or hidden apart from its leader");
}

// The leader side of the pair: five texts on a line, kind CPL, [4] a live crossing annotation
// whose [15] names this line, and [3] that annotation's label.
void CrossingLineRecord(const Survey& s, const Element& e, Findings& f) {
    CheckCodes(e, TextCodes(5), false, f);
    if (!std::dynamic_pointer_cast<acad::AcadLine>(e.object))
        f.Add(e, kWholeRecord, "sits on a " + std::dynamic_pointer_cast<acad::AcadEntity>(e.object)->DxfName() +
                                   ", not a line");
    CheckLayer(e, "Crossing Point Annotation Lines", f);
    CheckCrossingCombined(e, "CPL", f);
    std::optional<Element> annotation = Referenced(s, e, 4, fluvanet::element_type::kCrossingPointAnnotation, f);
    if (!annotation) return;
    if (ReadSingle(annotation->Text(15)).key != e.id)
        f.Add(e, 4, "annotation " + annotation->id + " names another leader");
    if (SingleKey(e, 3, f) != annotation->Label()) f.Add(e, 3, "says " + Quoted(e.Text(3)) + ", not its annotation");
}

// ---- the tables ---------------------------------------------------------------------

const std::vector<Rule> kProjectRules{ProjectCodes, ProjectNetworks, ProjectVisibility, ProjectSettings,
                                      ProjectIdentifiers};

// Pipes and nodes share their first three rules, which pick the layout and kind word through
// KindOf.
const std::vector<Rule> kPipeRules{RecordShape, CombinedLabel, UniqueLabel, PipeEnds, PipeReferences, PipeLevels};
const std::vector<Rule> kNodeRules{RecordShape, CombinedLabel, UniqueLabel, NodePipes, NodeReferences, NodeLevels};
const std::vector<Rule> kLowHighRules{LowHighMarker};
const std::vector<Rule> kViewStylePointRules{ViewStylePointRecord, ViewStylePointShape, ViewStylePointListed};
// OneProfilePerBlock serves both profiles and plan annotations, comparing each only with elements
// of its own type.
const std::vector<Rule> kProfileRules{ProfileShape, ProfilePipes, ProfileStyleAndPlan, OneProfilePerBlock};
const std::vector<Rule> kPlanAnnoRules{PlanAnnoRecord, OneProfilePerBlock};
const std::vector<Rule> kStylePointRules{StylePointShape, StylePointProfiles};
const std::vector<Rule> kLibraryRules{LibraryShape, LibraryEntries};
const std::vector<Rule> kLabelBlockRules{LabelBlockRecord};
const std::vector<Rule> kArrowRules{ArrowRecord};
const std::vector<Rule> kCrossingAnnotationRules{CrossingAnnotationRecord, CrossingAnnotationLeader};
const std::vector<Rule> kCrossingLineRules{CrossingLineRecord};

// One row per element type (entry 2). A new record type adds its row here.
const std::map<std::string, const std::vector<Rule>*, std::less<>> kRulesByType{
    {std::string(fluvanet::element_type::kGravityPipe), &kPipeRules},
    {std::string(fluvanet::element_type::kPressurePipe), &kPipeRules},
    {std::string(fluvanet::element_type::kGravityNode), &kNodeRules},
    {std::string(fluvanet::element_type::kPressureNode), &kNodeRules},
    {std::string(fluvanet::element_type::kLowHighPoint), &kLowHighRules},
    {std::string(fluvanet::element_type::kViewStylePoint), &kViewStylePointRules},
    {std::string(fluvanet::element_type::kProfile), &kProfileRules},
    {std::string(fluvanet::element_type::kProfilePlanAnno), &kPlanAnnoRules},
    {std::string(fluvanet::element_type::kProfileStylePoint), &kStylePointRules},
    {std::string(fluvanet::element_type::kMaterialLibraryPoint), &kLibraryRules},
    {std::string(fluvanet::element_type::kSectionSizeLibraryPoint), &kLibraryRules},
    {std::string(fluvanet::element_type::kAnnotation), &kLabelBlockRules},
    {std::string(fluvanet::element_type::kArrow), &kArrowRules},
    {std::string(fluvanet::element_type::kCrossingPointAnnotation), &kCrossingAnnotationRules},
    {std::string(fluvanet::element_type::kCrossingPointLine), &kCrossingLineRules},
};

// Reads every item of a space by index and keeps those with a record; this order is the order of
// the element findings.
void WalkSpace(const acad::AcadBlock& space, std::vector<Element>& elements) {
    const int32_t count = space.Count();
    for (int32_t i = 0; i < count; ++i) {
        Element e = ReadElement(space.Item(i));
        if (e.HasRecord()) elements.push_back(std::move(e));
    }
}

}  // namespace

// Project findings come first, then each element's in model-space and then paper-space order, with
// each element's rules in table order.
std::vector<std::string> NetworkFindings(acad::AcadDocument& doc) {
    Survey s{doc, {}, {}, {}, {}};
    Findings f;

    // The project record sits on the model-space block itself; its type is set to "Project" and
    // its pieces are cleared so that its findings carry an empty label.
    Element project = ReadElement(doc.ModelSpace());
    project.type = "Project";
    project.labelPieces.clear();
    // Without a project record the network lists stay empty, so every pipe and node then reports
    // its network as undefined, and the project rules are skipped.
    if (!project.HasRecord()) {
        f.Add(project, kWholeRecord, "is missing");
    } else {
        s.networkNames = ReadTrailing(project.Text(pr::kNetworkNames)).items;
        s.networkTypes = ReadTrailing(project.Text(pr::kNetworkTypes)).items;
    }

    // Both spaces are walked before any rule runs; only their direct items are read.
    WalkSpace(*doc.ModelSpace(), s.elements);
    WalkSpace(*doc.PaperSpace(), s.elements);
    // The label counts must be complete before UniqueLabel runs.
    for (const Element& e : s.elements) ++s.labelUses[{e.Network(), e.type, e.Label()}];

    if (project.HasRecord())
        for (Rule rule : kProjectRules) rule(s, project, f);
    for (const Element& e : s.elements) {
        auto row = kRulesByType.find(e.type);
        // Elements whose type has no row get no checks.
        if (row == kRulesByType.end()) continue;
        for (Rule rule : *row->second) rule(s, e, f);
    }
    return f.Take();
}

}  // namespace testing_support
