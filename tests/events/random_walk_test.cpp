// A seeded random walk: a drawing of two gravity networks and a pressure network with a
// profile, changed step by step as the host and its user change it: conversion into a
// network old or new, level edits, splits, merges and reversals through the editing steps,
// profiles drawn, updated and erased, networks deleted, copies, moves and erasures through
// the host, copies the library never sees erased again, identifier rebuilds after a reopen,
// the user locking and unlocking layers, erasing a network's labels and purging the label
// definitions and network layers nothing uses, switching the view style (the host defines
// the label blocks and relabels), naming a missing one active, and relabelling through a
// locked layer. After every step, one that raised included, the drawing is sound, every layer
// is locked as the user left it, the current layer is still current and the libraries count
// the pipes there are; nothing has raised but the refusals that the operations own to, and a
// step the user asked for that raised left the drawing as it was, but for a profile's update
// flag. Without a usable active style, what draws labels refuses, naming the style; so does
// erasing a pipe or a node with pipes, by the user or by another program's deletion, with
// nothing changed, and so may the host's other upkeep of what the user did, which leaves the
// records whole. A failing seed prints its steps.
//
// FLUVANET_RANDOM_WALK_SEEDS runs more seeds: a count N (seeds 1 to N) or seeds joined by ",".
// FLUVANET_RANDOM_WALK_STEPS sets the steps per seed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "annotation/view_style.h"
#include "bench/drawing_digest.h"
#include "core/general.h"
#include "core/library.h"
#include "core/reference_lists.h"
#include "crossing/low_high.h"
#include "editing/editing.h"
#include "editing/pipe_node_records.h"
#include "events/events.h"
#include "events/update_oids.h"
#include "platform/host_driver.h"
#include "platform/ui_log.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"
#include "profile/profile.h"
#include "profile/profile_records.h"
#include "tests/support/network_builder.h"
#include "tests/support/network_invariants.h"
#include "tests/support/profile_builder.h"
#include "tests/support/view_style.h"

namespace {

using namespace testing_support;
using com::ErrorCode;
using Entity = std::shared_ptr<acad::AcadEntity>;
using Entities = std::vector<Entity>;
using Polyline = std::shared_ptr<acad::AcadLWPolyline>;
namespace pe = fluvanet::pipe_entry;
namespace ne = fluvanet::node_entry;

constexpr int kStepsPerSeed = 200;

struct Network {
    std::string name, type;
};
const std::vector<Network> kNetworks{{"Sewer", "Gravity"}, {"Storm", "Gravity"}, {"Main", "Pressure"}};
// Names with "_" are ordinary, and block names joined from them meet: Storm_A's profile "1"
// and Storm's "A_1" both name "Fluvamap_Profile_Storm_A_1"; "a_1" differs from it in case only.
const std::vector<Network> kNewNetworks{{"Storm_A", "Gravity"}, {"Main_A", "Pressure"}};
const std::vector<std::string> kProfileNames{"1", "A_1", "a_1", "L-1", "2"};
const std::vector<std::string> kLayerSuffixes{" - Network", " - Annotation", " - Arrow", " - Low&High Points"};
const std::vector<std::string> kLabelBlocks{"Fluvamap_GravityPipeAttribute", "Fluvamap_PressurePipeAttribute",
                                            "Fluvamap_GravityNodeAttribute", "Fluvamap_PressureNodeAttribute",
                                            "Fluvamap_DirectionArrow"};
// Every style draws arrows on every pipe; the last one is made active first.
const std::vector<std::pair<std::string, std::map<int, std::string>>> kStyles{
    {"No Node Lines", {{32, "1"}, {33, "0;;"}, {37, "0;;"}, {41, "0;2;0"}, {42, "0;2;0"}}},
    {"More Pipe Lines", {{32, "1"}, {9, "1;;"}, {10, "1;;;2;0"}, {23, "1;;"}, {24, "1;;;2;0"}}},
    {"Standard", {{32, "1"}}}};

// What the walk found wrong; it ends the seed.
struct WalkFailure {
    std::string what;
};

std::string Id(const Entity& e) { return fluvanet::IdText(*e); }
std::string Piece(const Entity& e, std::size_t i) {
    std::vector<std::string> pieces = vb::Split(host::RecordText(*e, 1), ";");
    return i < pieces.size() ? pieces[i] : "";
}
std::string Name(const Entity& e) { return host::RecordText(*e, 2) + " " + Piece(e, 1) + " " + Piece(e, 2); }
std::string Key(const Entity& e, int32_t entry) { return fluvanet::refs::ReferenceKey(host::RecordText(*e, entry)); }
acad::Point3 At(const Entity& node) { return acad::Cast<acad::AcadBlockReference>(node)->InsertionPoint(); }
std::string Text(const acad::Point3& p) { return "(" + vb::CStr(p[0]) + ", " + vb::CStr(p[1]) + ")"; }

// The drawing's elements by kind, read afresh for every step: a rebuild renumbers them.
struct Census {
    explicit Census(acad::AcadDocument& doc) {
        for (const Entity& e : doc.Database()->SpaceEntities()) {
            if (e->Erased()) continue;
            const std::string type = host::RecordText(*e, 2);
            if (type == "GravityPipe" || type == "PressurePipe") pipes.push_back(e);
            else if (type == "GravityNode" || type == "PressureNode") nodes.push_back(e);
            else if (type == "Annotation") labels.push_back(e);
            else if (type == "Arrow") arrows.push_back(e);
            else if (type == "CrossingPointAnnotation") crossings.push_back(e);
            else if (type == "LowHighPoint") markers.push_back(e);
            else if (type == "Profile") profiles.push_back(e);
        }
    }
    static Entities In(const Entities& all, const std::string& network) {
        Entities in;
        for (const Entity& e : all)
            if (Piece(e, 1) == network) in.push_back(e);
        return in;
    }
    // The pipes other than `pipe` that end at one of its nodes.
    Entities Neighbours(const Entity& pipe) const {
        Entities found;
        for (const Entity& p : pipes)
            for (int32_t mine : {pe::kStartNodeId, pe::kEndNodeId})
                for (int32_t theirs : {pe::kStartNodeId, pe::kEndNodeId})
                    if (p != pipe && Key(p, theirs) == Key(pipe, mine) && std::find(found.begin(), found.end(), p) == found.end())
                        found.push_back(p);
        return found;
    }
    Entity Node(const Entity& pipe, int32_t entry) const {
        for (const Entity& n : nodes)
            if (Id(n) == Key(pipe, entry)) return n;
        throw WalkFailure{Name(pipe) + " names no live node in [" + std::to_string(entry) + "]"};
    }

    Entities pipes, nodes, labels, arrows, crossings, markers, profiles;
};

class Dice {
public:
    explicit Dice(uint32_t seed) : gen_(seed) {}
    int Below(int n) { return static_cast<int>(gen_() % static_cast<uint32_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T>
    const T& Pick(const std::vector<T>& items) {
        return items.at(static_cast<std::size_t>(Below(static_cast<int>(items.size()))));
    }

private:
    std::mt19937 gen_;  // the same numbers on every platform
};

class Walk {
public:
    explicit Walk(uint32_t seed) : dice_(seed) {
        for (const auto& [name, settings] : kStyles) AddActiveViewStyle(*doc_, ViewStyleSettings(settings, name));
        std::vector<TestPipe> sewer = ConvertPolylines(*doc_, "Sewer", "Gravity",
                                                       {{0, 0, 20, 0}, {20, 0, 40, 0}, {40, 0, 60, 0}, {20, 0, 20, 20}});
        ConvertPolylines(*doc_, "Storm", "Gravity", {{0, 30, 25, 30}, {25, 30, 50, 30, 50, 10}});
        ConvertPolylines(*doc_, "Main", "Pressure", {{10, -10, 10, 40}, {10, 40, 45, 40}, {45, 40, 45, -10}});
        AddProfileStyle(*doc_, "Road");
        AddTestProfile(*doc_, NetworkBuilder(*doc_, "Sewer", "Gravity"), "L-1", "Road", {sewer[0], sewer[1], sewer[2]},
                       WithPlan());
        // The host sees the library's own erasures, as a real one does.
        host_.SetReportLibraryDeletions(true);
        // New entities start on the active layer: often not "0", which the attributes take.
        if (dice_.Chance(50)) doc_->SetActiveLayer(doc_->Layers()->Add("Sketch"));
        current_ = doc_->ActiveLayer()->Name();
    }

    // "" when every step kept the drawing sound, else what went wrong and the steps so far.
    std::string Run(int steps) {
        const std::vector<std::pair<int, void (Walk::*)()>> operations{
            {4, &Walk::Convert},     {4, &Walk::EditLevels},     {4, &Walk::Split},        {4, &Walk::Merge},
            {2, &Walk::Reverse},     {4, &Walk::Copy},           {4, &Walk::Move},         {4, &Walk::Erase},
            {2, &Walk::Rebuild},     {2, &Walk::CopyUnseen},     {6, &Walk::Lock},         {3, &Walk::DrawProfile},
            {2, &Walk::UpdateProfiles}, {1, &Walk::EraseProfile}, {1, &Walk::DeleteNetwork}, {2, &Walk::EraseLabels},
            {2, &Walk::PurgeLayer},  {3, &Walk::Restyle},        {2, &Walk::LoseStyle},    {2, &Walk::RelabelLocked}};
        int total = 0;
        for (const auto& op : operations) total += op.first;
        try {
            Check();
            for (int step = 1; step <= steps; ++step) {
                doc_->Utility()->ClearScript();
                host::Ui().Clear();
                int roll = dice_.Below(total);
                std::size_t k = 0;
                while (roll >= operations[k].first) roll -= operations[k++].first;
                steps_.push_back(std::to_string(step) + " ");
                Mark(false);
                try {
                    (this->*operations[k].second)();
                } catch (const com::Error& error) {
                    std::string raised = "raised " + std::to_string(error.Number()) + " " + error.Description();
                    // What a failed step left behind is told with its error.
                    auto fault = [&](const std::string& what) {
                        try {
                            Check();
                        } catch (const WalkFailure& failure) {
                            return Report(what + "\nand " + failure.what);
                        }
                        return Report(what);
                    };
                    // A missing style is the only thing missing, and is named.
                    if (error.Code() == ErrorCode::KeyNotFound &&
                        (!gone_ || error.Description().find("\"Gone\"") == std::string::npos))
                        return fault(raised);
                    if (!asked_) {
                        if (error.Code() != ErrorCode::KeyNotFound) return fault(raised);
                        Log(" - the upkeep " + raised);
                    } else {
                        const std::string now = Unflagged();
                        if (now != before_)
                            return fault(raised + "\nand the step changed the drawing:" + Difference(now));
                        if (!owned_.contains(error.Code())) return fault(raised);
                        Refused(raised);
                    }
                }
                Check();
            }
        } catch (const WalkFailure& failure) {
            return Report(failure.what);
        } catch (const com::Error& error) {
            return Report("raised " + std::to_string(error.Number()) + " " + error.Description());
        }
        if (std::getenv("WALK_DEBUG")) std::cerr << Report("done, refusals " + std::to_string(refusals_)) << "\n";
        return "";
    }
    int Refusals() const { return refusals_; }

private:
    void Log(const std::string& text) { steps_.back() += text; }
    std::string Report(const std::string& what) const {
        std::string text = what + "\nsteps:";
        for (const std::string& s : steps_) text += "\n  " + s;
        return text;
    }
    // A refusal the operation owns to: counted, and the walk goes on.
    void Refused(const std::string& why) {
        ++refusals_;
        Log(" - refused: " + why);
    }
    std::string Shown() const {
        for (const host::UiEvent& e : host::Ui().Events())
            if (e.kind == host::UiEvent::Kind::MessageBox) return "\"" + e.text + "\"";
        return "no message";
    }

    // The drawing as what the user asked for starts, and the refusals that it owns to: when it
    // raises, for any cause, the drawing must be as it was. A lock the library meets refuses
    // only what the user asks of it; the host's upkeep of what the user did cannot refuse.
    void Mark(bool asked, std::set<ErrorCode> owned = {ErrorCode::OnLockedLayer}) {
        asked_ = asked;
        owned_ = asked ? std::move(owned) : std::set<ErrorCode>{};
        if (asked) before_ = Unflagged();
    }
    // What draws labels refuses without a usable active style too.
    std::set<ErrorCode> Styled() const {
        if (gone_) return {ErrorCode::OnLockedLayer, ErrorCode::KeyNotFound};
        return {ErrorCode::OnLockedLayer};
    }
    // A refusal that did not raise: the drawing as it was when the step was asked for.
    void RefusedUnchanged(const std::string& why) {
        const std::string now = Unflagged();
        if (now != before_) throw WalkFailure{"refused (" + why + ") and changed the drawing:" + Difference(now)};
        Refused(why);
    }
    // The drawing's digest text less what flagging a profile out of date writes: the record's
    // flag, the stamp in the profile's block (and so the reference's extents) and its layer.
    std::string Unflagged() {
        std::string out;
        for (std::string line : vb::Split(bench_support::DrawingText(*doc_), "\n")) {
            if (line.starts_with("layer Profile - Stamp")) continue;
            if (line.find(" in Fluvamap_Profile_") != std::string::npos &&
                line.find(" layer=Profile - Stamp") != std::string::npos)
                continue;
            if (line.find(" block=Fluvamap_Profile_") != std::string::npos) {
                const std::size_t box = line.find(" box=");
                const std::size_t record = line.find(" {", box);
                std::size_t flag = record;
                for (int k = 0; k < fluvanet::profile_entry::kNeedsUpdate && flag != std::string::npos; ++k)
                    flag = line.find(" {", flag + 1);
                if (flag != std::string::npos) line.replace(flag, line.find('}', flag) + 1 - flag, " {flag}");
                if (box != std::string::npos && record != std::string::npos) line.erase(box, record - box);
            }
            out += line + "\n";
        }
        return out;
    }
    std::string Difference(const std::string& now) const {
        const std::vector<std::string> a = vb::Split(before_, "\n"), b = vb::Split(now, "\n");
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return "\n    was " + (i < a.size() ? a[i] : "nothing") + "\n    now " + (i < b.size() ? b[i] : "nothing");
    }

    void Check() {
        std::vector<std::string> findings = NetworkFindings(*doc_);
        if (!findings.empty()) throw WalkFailure{"the drawing is not sound:\n    " + vb::Join(findings, "\n    ")};
        if (!host_.EventsOn()) throw WalkFailure{"the events flag was left off"};
        if (doc_->ActiveLayer()->Name() != current_)
            throw WalkFailure{doc_->ActiveLayer()->Name() + " was made current"};
        for (const auto& layer : doc_->Database()->LayerTable())
            if (layer->Lock() != locked_.contains(vb::UCase(layer->Name())))
                throw WalkFailure{"layer " + layer->Name() + (layer->Lock() ? " was locked" : " was unlocked")};
        if (doc_->Utility()->PendingActions() != 0) throw WalkFailure{"the library asked the user less than expected"};
        CheckUsage();
    }
    // The counts started at 0, so each is the number of pipes of its material or size.
    void CheckUsage() {
        std::map<std::string, double> pipes, counted;
        for (const Entity& p : Census(*doc_).pipes) {
            fluvanet::ElementRecord r = fluvanet::ElementRecord::Read(p);
            pipes["material " + r.Text(pe::kMaterial)] += 1;
            const bool box = r.Text(pe::kSectionShape) == fluvanet::kBoxShape;
            pipes[box ? "box " + vb::CStr(r.Number(pe::kSpan)) + " x " + vb::CStr(r.Number(pe::kRise))
                      : "circular " + vb::CStr(r.Number(pe::kSpan))] += 1;
        }
        auto add = [&](const com::SafeArray& table, const std::string& kind, bool number) {
            for (int32_t i = 0; i <= table.UBound(1); ++i) {
                const std::string text = vb::CStr(table.Get(i, 0));
                counted[kind + (number ? vb::CStr(vb::Val(text)) : text)] += vb::Val(vb::CStr(table.Get(i, 1)));
            }
        };
        add(library_.GetMaterialsArray(*doc_), "material ", false);
        add(library_.GetSizesArray(*doc_, "Circular"), "circular ", true);
        add(library_.GetSizesArray(*doc_, "Box"), "box ", false);
        for (auto& [key, count] : counted)
            if (count != pipes[key])
                throw WalkFailure{"the library counts " + vb::CStr(count) + " of " + key + ", the drawing holds " +
                                  vb::CStr(pipes[key])};
        for (const auto& [key, count] : pipes)
            if (!counted.contains(key)) throw WalkFailure{"the libraries know no " + key};
    }

    std::shared_ptr<acad::AcadSelectionSet> LowHighSet() {
        return general_->InitializeSelectionSet(*doc_, "SetNodesForLowHigh");
    }
    // The host's classification of the nodes an edit collected.
    void ClassifyLowHigh(acad::AcadSelectionSet& set, const std::string& network) {
        if (set.Count() == 0 || network != "Main") return;
        fluvanet::LowHigh lowHigh;
        lowHigh.BuildLowHighPointsAfterImporting(*doc_, lowHigh.GetInitialNodesOIDArrayForLowHigh(*doc_, set), network);
    }
    acad::Point3 Offset(const acad::Point3& from, int reach) {
        acad::Point3 to = from;
        while (to == from) to = {from[0] + dice_.Between(-reach, reach), from[1] + dice_.Between(-reach, reach), 0};
        return to;
    }

    // The networks the project defines, in its order.
    std::vector<Network> Networks() {
        std::vector<Network> networks;
        const com::SafeArray table = general_->GetNetworkDefinitions(*doc_).Array();
        for (int32_t i = 0; i <= table.UBound(1); ++i)
            if (const std::string name = vb::CStr(table.Get(i, 0)); !name.empty())
                networks.push_back({name, vb::CStr(table.Get(i, 1))});
        return networks;
    }

    void Convert() {
        std::vector<Network> fresh;
        for (const Network& net : kNetworks)
            if (!general_->CheckNetworkExists(*doc_, net.name)) fresh.push_back(net);
        for (const Network& net : kNewNetworks)
            if (!general_->CheckNetworkExists(*doc_, net.name)) fresh.push_back(net);
        const std::vector<Network> defined = Networks();
        const bool isNew = defined.empty() || (!fresh.empty() && dice_.Chance(25));
        const Network net = isNew ? dice_.Pick(fresh) : dice_.Pick(defined);
        // The host defines a new network before anything is converted into it.
        if (isNew) general_->CreateNetworkDefintion(*doc_, net.name, net.type);
        const Entities nodes = Census::In(Census(*doc_).nodes, net.name);
        Log("convert into " + std::string(isNew ? "new " : "") + net.name + ":");
        Entities drawn;
        acad::Point3 last{};
        const int count = dice_.Between(1, 2);
        for (int i = 0; i < count; ++i) {
            acad::Point3 from = i > 0 && dice_.Chance(50) ? last
                                : !nodes.empty() && dice_.Chance(60)
                                    ? At(dice_.Pick(nodes))
                                    : acad::Point3{double(dice_.Between(-20, 80)), double(dice_.Between(-20, 50)), 0};
            std::vector<acad::Point3> points{from};
            if (dice_.Chance(30)) points.push_back(Offset(from, 12));
            acad::Point3 to = !nodes.empty() && dice_.Chance(30) ? At(dice_.Pick(nodes)) : Offset(points.back(), 15);
            if (to == points.back() || to == from) to = Offset(points.back(), 15);
            if (to == from) to = Offset(to, 15);
            points.push_back(to);
            last = to;
            std::vector<double> xy;
            std::string shown;
            for (const acad::Point3& p : points) {
                xy.insert(xy.end(), {p[0], p[1]});
                shown += " " + Text(p);
            }
            if (points.size() == 2 && dice_.Chance(40)) {
                drawn.push_back(doc_->ModelSpace()->AddLine(from, to));
                Log(" line" + shown);
            } else {
                drawn.push_back(doc_->ModelSpace()->AddLightWeightPolyline(xy));
                Log(" polyline" + shown);
            }
        }
        doc_->Utility()->QueueSelection(drawn);
        // The pick passes over what lies on a locked layer.
        int picked = 0;
        for (const Entity& e : drawn)
            if (!doc_->Database()->FindLayer(e->Layer())->Lock()) ++picked;
        auto set = editing_->GetEntitiesToConvert(*doc_);
        if (!set || set->Count() != picked) throw WalkFailure{"the picking did not give the drawn entities"};
        if (picked < count) Refused("passed over what lies on a locked layer");
        if (picked == 0) return;
        Mark(true, Styled());
        host_.Command([&] { editing_->CreateElementsInNetwork(*doc_, *set, !isNew, net.name, net.type); });
    }

    void EditLevels() {
        const Census c(*doc_);
        if (c.pipes.empty()) return Log("edit levels: no pipe left");
        Mark(true, Styled());
        auto set = LowHighSet();
        const bool node = dice_.Chance(50);
        const Entity e = node ? dice_.Pick(c.nodes) : dice_.Pick(c.pipes);
        fluvanet::ElementRecord r = fluvanet::ElementRecord::Read(e);
        const std::string label = Piece(e, 2);
        if (node) {
            const double ground = 100 + dice_.Below(600) / 100.0, sump = 95 + dice_.Below(500) / 100.0;
            const std::string matching = dice_.Pick<std::string>(
                {"No Matching", "Match Centerlines", "Match Soffits", "Match Inverts", "as it was"});
            Log("edit " + Name(e) + ": ground " + vb::CStr(ground) + ", sump " + vb::CStr(sump) + ", " + matching);
            host_.Command([&] { editing_->UpdateNodeData(*doc_, Id(e), label, ground, sump, matching, *set); });
        } else {
            const double start = 95 + dice_.Below(500) / 100.0, end = 95 + dice_.Below(500) / 100.0;
            std::string material = r.Text(pe::kMaterial);
            if (dice_.Chance(20)) material = dice_.Pick<std::string>({"PVC", "Concrete"});
            std::string size = r.Text(pe::kSectionShape) == fluvanet::kBoxShape
                                   ? "Box - " + vb::CStr(r.Number(pe::kSpan)) + " x " + vb::CStr(r.Number(pe::kRise))
                                   : "Circular - " + vb::CStr(r.Number(pe::kSpan));
            if (dice_.Chance(20)) size = dice_.Pick<std::string>({"Circular - 200", "Circular - 300", "Box - 1000 x 600"});
            const auto cells = static_cast<int16_t>(dice_.Between(1, 2));
            Log("edit " + Name(e) + ": inverts " + vb::CStr(start) + " " + vb::CStr(end) + ", " + material + ", " +
                size + " x" + std::to_string(cells));
            host_.Command([&] {
                com::SafeArray circular = library_.GetSizesArray(*doc_, "Circular"),
                               box = library_.GetSizesArray(*doc_, "Box"), materials = library_.GetMaterialsArray(*doc_);
                editing_->UpdatePipeData(*doc_, Id(e), label, start, end, material, size, cells, circular, box,
                                         materials, *set);
            });
        }
        Mark(true);
        host_.Command([&] { ClassifyLowHigh(*set, Piece(e, 1)); });
    }

    // 0 off the pipe, 1 at an end, 2 inside, by the library's rounded test.
    int16_t Place(const acad::Point3& p, const Entity& pipe) {
        return general_->PointIsOnPolyline(com::Variant(com::SafeArray::FromDoubles({p[0], p[1], 0})), *pipe);
    }

    void Split() {
        const Census c(*doc_);
        if (c.pipes.empty()) return Log("split: no pipe left");
        Mark(true, Styled());
        const Entity pipe = dice_.Pick(c.pipes);
        const std::vector<double> v = acad::Cast<acad::AcadLWPolyline>(pipe)->Coordinates();
        const auto k = static_cast<std::size_t>(2 * dice_.Below(static_cast<int>(v.size() / 2 - 1)));
        const double t = dice_.Between(1, 7) / 8.0, dx = v[k + 2] - v[k], dy = v[k + 3] - v[k + 1];
        const acad::Point3 at{v[k] + t * dx, v[k + 1] + t * dy, 0};
        Log("split " + Name(pipe) + " at " + Text(at));
        // Shorter, a point inside would round onto a vertex.
        if (std::hypot(dx, dy) < 0.01) return Log(": too short a segment");
        // Where the pipe runs back over one of its ends, the point may be that end.
        if (Place(at, pipe) != 2) return Log(": an end of the pipe");
        auto user = doc_->Utility();
        if (dice_.Chance(15)) {
            user->QueuePick(dice_.Pick(c.nodes));
            Log(", a node picked first");
        }
        user->QueuePick(pipe, at);
        if (dice_.Chance(20)) {
            user->QueuePoint({v[0], v[1], 0});
            Log(", its start picked first");
        }
        // Beside the segment, where no other segment of the pipe runs. Lying on the pipe is
        // the library's rounded test, which takes in more than a fixed distance does.
        const double length = std::hypot(dx, dy);
        const acad::Point3 off{at[0] - 2 * dy / length, at[1] + 2 * dx / length, 0};
        const bool clear = Place(off, pipe) == 0;
        if (clear && dice_.Chance(15)) {
            user->QueuePoint(off);
            Log(", a point beside it first");
        }
        const bool inside = dice_.Chance(90);
        if (inside)
            user->QueuePoint(at);
        else
            Log(", then no point");
        Polyline picked;
        acad::Point3 point{};
        if (!editing_->GetSplitPipeAndPoint(*doc_, picked, point)) {
            if (inside) throw WalkFailure{"the pick of a point inside the pipe was refused"};
            return RefusedUnchanged("no point inside picked");
        }
        if (!inside || picked != pipe || point != at) throw WalkFailure{"the pick gave another pipe or point"};
        host_.Command([&] {
            Polyline first, second;
            std::shared_ptr<acad::AcadBlockReference> node;
            editing_->CreateSplitEntities(*doc_, *picked, point, first, second, node);
            editing_->AssignSplitXdata(*doc_, *picked, point, *first, *second, *node);
            editing_->UpdateLibrariesAfterSplitting(*doc_, *picked);
            editing_->UpdateCrossingsAfterSplitting(*doc_, *picked, *first, *second);
            editing_->UpdateProfilesAfterSplitting(*doc_, *picked, *first, *second);
            editing_->DeleteSplitPipe(*doc_, *picked);
        });
    }

    void Merge() {
        const Census c(*doc_);
        if (c.pipes.size() < 2) return Log("merge: too few pipes");
        Mark(true, Styled());
        Entities chain{dice_.Pick(c.pipes)};
        if (dice_.Chance(15)) {
            chain.push_back(dice_.Pick(c.pipes));  // most often no line
        } else {
            for (int more = dice_.Between(1, 2); more > 0; --more) {
                Entities next;
                for (const Entity& end : {chain.front(), chain.back()})
                    for (const Entity& n : c.Neighbours(end))
                        if (std::find(chain.begin(), chain.end(), n) == chain.end()) next.push_back(n);
                if (next.empty()) break;
                chain.push_back(dice_.Pick(next));
            }
        }
        std::shuffle(chain.begin(), chain.end(), std::mt19937(static_cast<uint32_t>(dice_.Below(1 << 30))));
        Log("merge");
        for (const Entity& p : chain) Log(" " + Name(p));
        doc_->Utility()->QueueSelection(chain);
        auto set = editing_->GetPipesToMerge(*doc_);
        if (set->Count() < 2) return RefusedUnchanged(Shown());
        std::vector<Entity> sequence;
        std::string labels, ids;
        Polyline merged;
        try {
            merged = editing_->CreateMergedPipe(*doc_, *set, sequence, labels, ids);
        } catch (const com::Error& e) {
            // Pipes that pass every check and still are no open line: a ring beside a chain.
            if (e.Code() != ErrorCode::InvalidProcedureCall) throw;
            return RefusedUnchanged(e.Description());
        }
        std::string network;
        auto lowHigh = LowHighSet();
        host_.Command([&] {
            Entity first, last;
            std::string start, end, type;
            editing_->AssignMergedXdata(*doc_, *merged, sequence, labels, ids, first, last, start, end, type, network,
                                        lowHigh);
            editing_->UpdateLibrariesAfterMerging(*doc_, *first, static_cast<int16_t>(set->Count()));
            editing_->UpdateCrossingsAfterMerging(*doc_, labels, ids, *merged, *set);
            editing_->UpdateProfilesAfterMerging(*doc_, *merged, *set);
            editing_->DeleteOldMergedPipes(*doc_, *set, start, end);
        });
        // The host's classification is a command of its own.
        Mark(true);
        host_.Command([&] { ClassifyLowHigh(*lowHigh, network); });
    }

    void Reverse() {
        const Census c(*doc_);
        if (c.pipes.empty()) return Log("reverse: no pipe left");
        Mark(true, Styled());
        Entities picked;
        for (int n = dice_.Between(1, 3); n > 0; --n) picked.push_back(dice_.Pick(c.pipes));
        Log("reverse");
        for (const Entity& p : picked) Log(" " + Name(p));
        if (!c.labels.empty()) picked.push_back(dice_.Pick(c.labels));  // which the filter leaves out
        doc_->Utility()->QueueSelection(picked);
        auto set = editing_->GetPipesToReverse(*doc_);
        host_.Command([&] { editing_->ReverseSelectedPipes(*doc_, *set); });
    }

    // A pipe with its nodes, most often; else a node, a pipe, or anything else of the library's.
    Entities Pick(const Census& c, bool erasing) {
        const Entity pipe = dice_.Pick(c.pipes);
        const int roll = dice_.Below(100);
        if (roll < 40) {
            Entities with{pipe, c.Node(pipe, pe::kStartNodeId), c.Node(pipe, pe::kEndNodeId)};
            if (dice_.Chance(30) && !c.Neighbours(pipe).empty()) {
                const Entity next = dice_.Pick(c.Neighbours(pipe));
                with.insert(with.end(), {next, c.Node(next, pe::kStartNodeId), c.Node(next, pe::kEndNodeId)});
            }
            if (erasing) with.resize(dice_.Between(1, 2));
            std::shuffle(with.begin(), with.end(), std::mt19937(static_cast<uint32_t>(dice_.Below(1 << 30))));
            return with;
        }
        if (roll < 60) return {dice_.Pick(c.nodes)};
        if (roll < 75) return {pipe};
        std::vector<const Entities*> others;
        for (const Entities* kind : {&c.labels, &c.arrows, &c.crossings, &c.markers, &c.profiles})
            if (!kind->empty()) others.push_back(kind);
        // Markers go with their nodes, and the profile is kept for most of the walk.
        if (erasing) {
            std::erase(others, &c.markers);
            if (!dice_.Chance(10)) std::erase(others, &c.profiles);
        }
        if (others.empty()) return {pipe};
        return {dice_.Pick(*dice_.Pick(others))};
    }
    void Logged(const std::string& what, const Entities& entities, const acad::Point3& by = {}) {
        Log(what);
        for (const Entity& e : entities) Log(" " + Name(e));
        if (by != acad::Point3{}) Log(" by " + Text(by));
    }

    void Copy() {
        const Census c(*doc_);
        if (c.pipes.empty()) return Log("copy: no pipe left");
        const Entities picked = Pick(c, false);
        const acad::Point3 by = Offset({0, 0, 0}, 30);
        Logged("copy", picked, by);
        host_.Copy(picked, {0, 0, 0}, by);
    }

    void Move() {
        const Census c(*doc_);
        if (c.pipes.empty()) return Log("move: no pipe left");
        const Entities picked = Pick(c, false);
        const acad::Point3 by = Offset({0, 0, 0}, 8);
        Logged("move", picked, by);
        host_.Move(picked, {0, 0, 0}, by);
    }

    void Erase() {
        const Census c(*doc_);
        if (c.pipes.empty()) return Log("erase: no pipe left");
        if (gone_ && dice_.Chance(60)) return EraseUnstyled(c);
        const Entities picked = Pick(c, true);
        Logged("erase", picked);
        host_.Erase(picked);
    }

    // Without a usable style, erasing a pipe, or a node with pipes, would leave labels of
    // nodes that stay to refresh: the user's erase of it and more, and its deletion by another
    // program with the events on, are refused, naming the style, with nothing changed.
    void EraseUnstyled(const Census& c) {
        auto open = [&](const Entity& e) { return !doc_->Database()->FindLayer(e->Layer())->Lock(); };
        Entities first;
        for (const Entity& p : c.pipes)
            if (open(p)) first.push_back(p);
        for (const Entity& n : c.nodes)
            if (open(n) && !(host::RecordText(*n, ne::kStartPipeIds) + host::RecordText(*n, ne::kEndPipeIds)).empty())
                first.push_back(n);
        if (first.empty()) return Log("erase without a style: all lies on locked layers");
        Entities picked{dice_.Pick(first)};
        const bool deletion = dice_.Chance(30);
        for (int more = deletion ? 0 : dice_.Between(0, 2); more > 0; --more)
            picked.push_back(dice_.Chance(50) ? dice_.Pick(c.pipes) : dice_.Pick(c.nodes));
        Logged(deletion ? "delete with the events on, not by the user's erase," : "erase without a style", picked);
        Mark(true, {ErrorCode::KeyNotFound});
        if (deletion)
            picked.front()->Delete();
        else
            host_.Erase(picked);
        throw WalkFailure{"the erasure without a usable style did not raise"};
    }

    // A copy made while the events flag is off carries its source's records: it names the
    // source's neighbours and dependants, and nothing names it. The copies go again in the
    // same step, alone, after their sources or mixed with them.
    void CopyUnseen() {
        const Census c(*doc_);
        if (c.pipes.empty()) return Log("copy unseen: no pipe left");
        const Entities picked = Pick(c, true);
        const acad::Point3 by = Offset({0, 0, 0}, 30);
        Logged("copy with the events off", picked, by);
        general_->TurnEventsOff(*doc_);
        const Entities copies = host_.Copy(picked, {0, 0, 0}, by).copies;
        general_->TurnEventsOn(*doc_);
        auto shuffled = [&](Entities entities) {
            std::shuffle(entities.begin(), entities.end(), std::mt19937(static_cast<uint32_t>(dice_.Below(1 << 30))));
            return entities;
        };
        // The host stops at a handler's error: the user erases what is left of the copies
        // once more, which needs no style, and the first error is told.
        std::optional<com::Error> failed;
        auto erase = [&](const Entities& entities) {
            Entities left;
            for (const Entity& e : entities)
                if (!e->Erased()) left.push_back(e);
            try {
                if (!left.empty()) host_.Erase(left);
            } catch (const com::Error& e) {
                if (!failed) failed = e;
            }
        };
        switch (dice_.Below(3)) {
        case 0:
            Log(", erase the copies");
            erase(shuffled(copies));
            break;
        case 1:
            Log(", erase the sources, then the copies");
            erase(picked);
            erase(shuffled(copies));
            break;
        default: {
            Log(", erase sources and copies at once");
            Entities both = picked;
            both.insert(both.end(), copies.begin(), copies.end());
            erase(shuffled(both));
        }
        }
        if (!failed) return;
        erase(copies);
        throw *failed;
    }

    // The user locks a layer the library writes, or unlocks one; a few at most stay locked.
    void Lock() {
        std::vector<std::string> names{"Crossing Point Annotation Lines", "Crossing Point Annotation Text", "0",
                                       doc_->ActiveLayer()->Name()};
        for (const Network& net : Networks())
            for (const std::string& suffix : kLayerSuffixes) names.push_back(net.name + suffix);
        for (const auto& layer : doc_->Database()->LayerTable())
            if (layer->Name().starts_with("Profile - ")) names.push_back(layer->Name());
        std::vector<std::string> known;
        for (const std::string& name : names)
            if (doc_->Database()->FindLayer(name)) known.push_back(name);
        std::string name = dice_.Pick(known);
        if (locked_.size() >= 3) name = *std::next(locked_.begin(), dice_.Below(static_cast<int>(locked_.size())));
        auto layer = doc_->Database()->FindLayer(name);
        const bool lock = !layer->Lock();
        Log(std::string(lock ? "lock " : "unlock ") + layer->Name());
        layer->SetLock(lock);
        if (lock)
            locked_.insert(vb::UCase(layer->Name()));
        else
            locked_.erase(vb::UCase(layer->Name()));
    }

    void Rebuild() {
        Log("reopen and rebuild the identifiers");
        doc_->ReopenWithNewIds();
        host_.Command([&] { fluvanet::UpdateOIDs().UpdateObjectIDs(*doc_); });
    }

    // The user picks a line of one network's pipes and its start; the host takes a name that
    // network has no profile of yet and draws the profile.
    void DrawProfile() {
        const Census c(*doc_);
        std::vector<Network> withPipes;
        for (const Network& net : Networks())
            if (!Census::In(c.pipes, net.name).empty()) withPipes.push_back(net);
        if (withPipes.empty()) return Log("draw a profile: no pipe left");
        const Network net = dice_.Pick(withPipes);
        const Entities pipes = Census::In(c.pipes, net.name);
        Entities line{dice_.Pick(pipes)};
        // Grown at its free ends, by pipes that reach a node it does not hold yet.
        std::string ends[2] = {Key(line[0], pe::kStartNodeId), Key(line[0], pe::kEndNodeId)};
        std::set<std::string> held{ends[0], ends[1]};
        const bool grown = !dice_.Chance(10) && ends[0] != ends[1];
        if (!grown) {
            line.push_back(dice_.Pick(pipes));  // most often no line
        } else {
            for (int more = dice_.Between(0, 3); more > 0; --more) {
                const int side = dice_.Below(2);
                auto far = [&](const Entity& p) {
                    if (Key(p, pe::kStartNodeId) == ends[side]) return Key(p, pe::kEndNodeId);
                    return Key(p, pe::kEndNodeId) == ends[side] ? Key(p, pe::kStartNodeId) : ends[side];
                };
                Entities next;
                for (const Entity& p : pipes)
                    if (!held.contains(far(p))) next.push_back(p);
                if (next.empty()) continue;
                const Entity p = dice_.Pick(next);
                ends[side] = far(p);
                held.insert(ends[side]);
                line.push_back(p);
            }
        }
        const std::string name = dice_.Pick(kProfileNames);
        const acad::Point3 start = At(c.Node(dice_.Pick(line), dice_.Chance(50) ? pe::kStartNodeId : pe::kEndNodeId));
        Log("draw profile " + name + " of " + net.name + " from " + Text(start) + " along");
        for (const Entity& p : line) Log(" " + Name(p));
        std::shuffle(line.begin(), line.end(), std::mt19937(static_cast<uint32_t>(dice_.Below(1 << 30))));
        doc_->Utility()->QueueSelection(line);
        doc_->Utility()->QueuePoint(start);
        const com::Variant ordered = profile_->SelectPipesForProfile(*doc_, net.name);
        if (!ordered.IsArray()) {
            if (grown) throw WalkFailure{"the pick of a line was refused: " + Shown()};
            doc_->Utility()->ClearScript();
            return Refused(Shown());
        }
        // The host refuses a name the network has, in any case.
        if (profile_->CheckProfileNameExists(profile_->GetProfileDefinitionsArray(*doc_), name, net.name))
            return Log(": the network has a profile of that name");
        const acad::Point3 at{double(dice_.Between(100, 900)), double(dice_.Between(100, 900)), 0};
        const bool ground = dice_.Chance(20), datumAuto = dice_.Chance(70), plan = dice_.Chance(60),
                   stations = dice_.Chance(40);
        Log(" at " + Text(at) + (ground ? ", ground from a surface" : "") + (datumAuto ? "" : ", datum 90") +
            (plan ? ", name in plan" : "") + (stations ? ", stations in plan" : ""));
        Mark(true, {ErrorCode::DuplicateName});
        host_.Command([&] {
            profile_->DrawProfile(*doc_, name, net.name, net.type, "Road", ordered.Array().ToStrings(),
                                  com::Variant(com::SafeArray::FromDoubles({at[0], at[1], 0})), ground, "Ground",
                                  datumAuto, 90.0, plan, stations);
        });
    }

    // The host lists the profiles and redraws those flagged out of date.
    void UpdateProfiles() {
        Log("update the flagged profiles:");
        int updated = 0;
        for (const Entity& p : general_->SelectionSetToArray(*profile_->GetExistingProfileSet(*doc_, ""))) {
            if (host::RecordText(*p, fluvanet::profile_entry::kNeedsUpdate) != "1") continue;
            Log(" " + Name(p));
            ++updated;
            Mark(true, {ErrorCode::DuplicateName});
            host_.Command([&] { profile_->UpdateProfile(*doc_, Id(p)); });
        }
        if (updated == 0) Log(" none");
    }

    void EraseProfile() {
        const Census c(*doc_);
        if (c.profiles.empty()) return Log("erase a profile: none left");
        Entities picked{dice_.Pick(c.profiles)};
        Logged("erase", picked);
        host_.Erase(picked);
    }

    void DeleteNetwork() {
        const std::vector<Network> networks = Networks();
        if (networks.empty()) return Log("delete a network: none left");
        const Network net = dice_.Pick(networks);
        Log("delete network " + net.name);
        Mark(true, {});
        host_.Command([&] { general_->DeleteNetwork(*doc_, net.name); });
        // Its layers went with it, locked or not.
        std::erase_if(locked_, [&](const std::string& name) { return !doc_->Database()->FindLayer(name); });
    }

    // The user erases a network's labels and arrows and purges the label definitions that
    // nothing uses.
    void EraseLabels() {
        const std::vector<Network> networks = Networks();
        if (networks.empty()) return Log("erase labels: no network left");
        const Census c(*doc_);
        const std::string net = dice_.Pick(networks).name;
        Entities picked = Census::In(c.labels, net);
        for (const Entity& arrow : Census::In(c.arrows, net)) picked.push_back(arrow);
        Log("erase the " + std::to_string(picked.size()) + " labels and arrows of " + net + ", purge");
        host_.Erase(picked);
        for (const std::string& name : kLabelBlocks) {
            try {
                doc_->Blocks()->Item(name)->Delete();
                Log(" " + name);
            } catch (const com::Error&) {  // in use, or not defined
            }
        }
    }

    // The user purges a network layer that holds nothing.
    void PurgeLayer() {
        std::vector<std::shared_ptr<acad::AcadLayer>> empty;
        for (const Network& net : Networks())
            for (const std::string& suffix : kLayerSuffixes)
                if (auto layer = doc_->Database()->FindLayer(net.name + suffix);
                    layer && layer != doc_->ActiveLayer() && !doc_->Database()->LayerInUse(*layer))
                    empty.push_back(layer);
        if (empty.empty()) return Log("purge a layer: none is empty");
        const auto layer = dice_.Pick(empty);
        Log("purge layer " + layer->Name());
        locked_.erase(vb::UCase(layer->Name()));
        layer->Delete();
    }

    // The user makes a style active; the host defines the label blocks from it and relabels.
    // A refused definition puts the style that was active back.
    void Restyle() {
        const std::string name = dice_.Pick(kStyles).first;
        Log("make view style " + name + " active");
        Mark(true);
        Activate(name);
        try {
            view_->DefineAttributeBlocks(*doc_, ActiveTable());
        } catch (const com::Error&) {
            Activate(gone_ ? "Gone" : style_);
            throw;
        }
        style_ = name;
        gone_ = false;
        Relabel();
    }

    // The active style is named one the drawing lacks, or the one it had is put back.
    void LoseStyle() {
        gone_ = !gone_;
        Log(gone_ ? "name the missing view style Gone active" : "put view style " + style_ + " back");
        Activate(gone_ ? "Gone" : style_);
    }
    // The networks' visibility kept as it is.
    void Activate(const std::string& name) {
        const std::string visibility = vb::Split(host::RecordText(*doc_->ModelSpace(), 1), ";").at(1);
        view_->UpdateMoSpaceXdataForViewStyle(*doc_, name, visibility);
    }
    com::Variant ActiveTable() {
        return view_->GetAnnotationFormatArray(view_->GetActiveViewStyleSettingsArray(*doc_));
    }

    // The user locks the current layer, "0" or an annotation layer, and the host relabels.
    void RelabelLocked() {
        std::vector<std::string> names{doc_->ActiveLayer()->Name(), "0"};
        for (const Network& net : Networks())
            if (doc_->Database()->FindLayer(net.name + " - Annotation")) names.push_back(net.name + " - Annotation");
        const auto layer = doc_->Database()->FindLayer(dice_.Pick(names));
        Log("lock " + layer->Name());
        layer->SetLock(true);
        locked_.insert(vb::UCase(layer->Name()));
        if (gone_) return Log(": no view style to relabel with");
        Relabel();
    }

    // The host relabels every network, events off; relabelling is upkeep and cannot refuse.
    void Relabel() {
        Log(", relabel");
        Mark(true, {});
        const com::Variant table = ActiveTable();
        const double angle = general_->GetCorrectionAngleForCS(*doc_);
        general_->TurnEventsOff(*doc_);
        host_.Command([&] {
            for (const Network& net : Networks()) view_->ApplyAnnotationsToNetwork(*doc_, net.name, table, angle);
        });
        general_->TurnEventsOn(*doc_);
    }

    Dice dice_;
    std::shared_ptr<acad::AcadDocument> doc_ = NewProjectDrawing([] {
        host::ProjectOptions options;
        options.materials = {"PVC", "Concrete"};
        options.circularSizesMetric = {"200", "300"};
        return options;
    }());
    std::shared_ptr<fluvanet::General> general_ = std::make_shared<fluvanet::General>();
    std::shared_ptr<fluvanet::Events> events_ = std::make_shared<fluvanet::Events>();
    std::shared_ptr<fluvanet::Editing> editing_ = std::make_shared<fluvanet::Editing>();
    std::shared_ptr<fluvanet::Profile> profile_ = std::make_shared<fluvanet::Profile>();
    std::shared_ptr<fluvanet::ViewStyle> view_ = std::make_shared<fluvanet::ViewStyle>();
    fluvanet::Library library_;
    host::EventDriver host_{doc_, general_, events_};
    std::vector<std::string> steps_;
    int refusals_ = 0;
    std::set<std::string> locked_;    // as the user left them, in capitals
    std::string current_;             // the layer the user made current
    std::string style_ = "Standard";  // the active view style, or the one to put back
    bool gone_ = false;               // the active style is named missing
    bool asked_ = false;
    std::set<ErrorCode> owned_;
    std::string before_;
};

int StepsPerSeed() {
    const char* steps = std::getenv("FLUVANET_RANDOM_WALK_STEPS");
    return steps ? std::atoi(steps) : kStepsPerSeed;
}

void Walked(uint32_t seed) {
    Walk walk(seed);
    const std::string failure = walk.Run(StepsPerSeed());
    EXPECT_EQ(failure, "") << "seed " << seed;
}

class RandomWalk : public testing::TestWithParam<uint32_t> {};

TEST_P(RandomWalk, EveryStepLeavesTheDrawingSoundAndRaisesOnlyWhatItOwnsTo) { Walked(GetParam()); }

// Seed 450 draws Storm's profile "A_1" into the block that Storm_A's profile "1" shows. Seed
// 31 erases Main's labels, purges the pressure label definitions and Main's annotation layer,
// and relabels with "0" locked: it defines them again through the lock and makes the layer again.
INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomWalk, testing::Values(1u, 2u, 3u, 31u, 450u));

TEST(RandomWalkMoreSeeds, FromTheEnvironment) {
    const char* text = std::getenv("FLUVANET_RANDOM_WALK_SEEDS");
    if (!text) GTEST_SKIP() << "FLUVANET_RANDOM_WALK_SEEDS is not set";
    std::vector<std::string> items = vb::Split(text, ",");
    std::vector<uint32_t> seeds;
    if (items.size() == 1)
        for (uint32_t s = 1; s <= static_cast<uint32_t>(std::atoi(text)); ++s) seeds.push_back(s);
    else
        for (const std::string& item : items) seeds.push_back(static_cast<uint32_t>(std::atoi(item.c_str())));
    for (uint32_t seed : seeds) Walked(seed);
}

}  // namespace
