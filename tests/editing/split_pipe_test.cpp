// Splitting a pipe as the host drives it: the prompts, the records and levels of the halves
// and the new node, crossings and profiles handed to the halves, and the last deletion.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "bench/drawing_digest.h"
#include "core/general.h"
#include "core/library.h"
#include "core/reference_lists.h"
#include "crossing/crossing_records.h"
#include "editing/editing.h"
#include "editing/pipe_node_records.h"
#include "platform/ui_log.h"
#include "platform/vb_convert.h"
#include "tests/crossing/crossing_drawing.h"
#include "tests/support/error_code.h"
#include "tests/support/network_builder.h"
#include "tests/support/network_invariants.h"
#include "tests/support/profile_builder.h"
#include "tests/support/view_style.h"

namespace {

using namespace testing_support;
using com::ErrorCode;
using com::Variant;
using Line = std::shared_ptr<acad::AcadLWPolyline>;
namespace pe = fluvanet::pipe_entry;
namespace ne = fluvanet::node_entry;

// Wraps one text as a single reference; the tests build expected list fields by concatenating
// these, so a list naming A then B equals Ref(A) + Ref(B).
std::string Ref(const std::string& key) { return fluvanet::refs::Reference(key); }
// Gives the id text of an entity, which is the same text the records use to name it in their
// reference lists.
std::string Id(const std::shared_ptr<acad::AcadEntity>& e) { return fluvanet::IdText(*e); }

// Sewer: P-1 from N-1 (0, 0) to N-2 (50, 0); P-2 from N-2 by (80, 0) to N-3 (80, 30); P-3
// from N-4 (50, 30) to N-2.
class Splitting : public testing::Test {
protected:
    // The network definition is created before Convert names "Sewer" in CreateElementsInNetwork.
    // P-2 has an inner vertex at (80, 0), which the late-bound test splits at.
    Splitting() {
        AddActiveViewStyle(*doc, ViewStyleSettings());
        general.CreateNetworkDefintion(*doc, "Sewer", "Gravity");
        pipes = Convert("Sewer", {{0, 0, 50, 0}, {50, 0, 80, 0, 80, 30}, {50, 30, 50, 0}});
    }
    // Draws each coordinate list as a lightweight polyline in model space, then turns all of them
    // into pipes of the named network with a single CreateElementsInNetwork call on one selection
    // set. The result keeps the input order, so index i is the pipe drawn from lines[i].
    std::vector<Line> Convert(const std::string& net, const std::vector<std::vector<double>>& lines) {
        auto set = general.InitializeSelectionSet(*doc, "Picked");
        std::vector<Line> made;
        for (const auto& xy : lines) made.push_back(doc->ModelSpace()->AddLightWeightPolyline(xy));
        for (const auto& p : made) set->AddItems({p});
        editing.CreateElementsInNetwork(*doc, *set, false, net, "Gravity");
        return made;
    }
    // Receives the out values of CreateSplitEntities: the two new polylines and the node block
    // inserted between them.
    struct Halves {
        Line first, second;
        std::shared_ptr<acad::AcadBlockReference> node;
    };
    // Runs the six split steps in the order the host uses them. Each later step is handed the
    // halves and node made by the first. The split pipe is passed to every step and deleted only
    // in the last one, after the crossing and profile steps have used it.
    Halves Split(const Line& pipe, const acad::Point3& at) {
        Halves h;
        editing.CreateSplitEntities(*doc, *pipe, at, h.first, h.second, h.node);
        editing.AssignSplitXdata(*doc, *pipe, at, *h.first, *h.second, *h.node);
        editing.UpdateLibrariesAfterSplitting(*doc, *pipe);
        editing.UpdateCrossingsAfterSplitting(*doc, *pipe, *h.first, *h.second);
        editing.UpdateProfilesAfterSplitting(*doc, *pipe, *h.first, *h.second);
        editing.DeleteSplitPipe(*doc, *pipe);
        return h;
    }
    // Reads text entry `entry` of e's record, turns that reference into a key and looks the object
    // up by id. For example, pe::kStartNodeId on a pipe yields its start node block.
    std::shared_ptr<acad::AcadObject> Named(const std::shared_ptr<acad::AcadObject>& e, int32_t entry) {
        return fluvanet::ObjectFromId(*doc, fluvanet::refs::ReferenceKey(RecordText(e, entry)));
    }
    // Scans rows 0 to UBound(1) of a two-column library table and returns column 1 as text for the
    // first row whose column 0 equals name. It returns "none" when no row matches, including for
    // an empty table.
    std::string Count(const com::SafeArray& table, const std::string& name) {
        for (int32_t i = 0; i <= table.UBound(1); ++i)
            if (vb::CStr(table.Get(i, 0)) == name) return vb::CStr(table.Get(i, 1));
        return "none";
    }
    // The two numbers are the start and end invert levels. The levels test shows this: 100 and 99
    // give 99.8 at 10 of 50 units. The size and material tables are fetched fresh on each call, so
    // they reflect earlier updates.
    void SetPipeData(const Line& pipe, const std::string& label, double from, double to, const std::string& size) {
        auto set = general.InitializeSelectionSet(*doc, "SetNodesForLowHigh");
        auto circular = library.GetSizesArray(*doc, "Circular"), box = library.GetSizesArray(*doc, "Box");
        auto materials = library.GetMaterialsArray(*doc);
        editing.UpdatePipeData(*doc, Id(pipe), label, from, to, "PVC", size, 1, circular, box, materials, *set);
    }
    // Library count of the "1200 x 800" box size, as text.
    std::string BoxCount() { return Count(library.GetSizesArray(*doc, "Box"), "1200 x 800"); }
    // Counts the entities in the database's spaces, so the tests can check that a refused or
    // cancelled step drew nothing and left nothing behind.
    std::size_t Entities() { return doc->Database()->SpaceEntities().size(); }
    // Passes only when the network invariant checks report no findings at all.
    void Sound() { EXPECT_THAT(NetworkFindings(*doc), testing::IsEmpty()); }

    // Each test gets a fresh drawing. Members are initialised before the constructor body runs, so
    // doc exists when the constructor uses it.
    std::shared_ptr<acad::AcadDocument> doc = NewProjectDrawing();
    fluvanet::General general;
    fluvanet::Library library;
    fluvanet::Editing editing;
    std::vector<Line> pipes;
};

// The queued picks are a plain line, a node block, and then the pipe. The queued points are the
// pipe's start end, a point 5 above the pipe, and then (25, 0), which lies on it.
TEST_F(Splitting, ThePromptsAskAgainUntilAPipeAndAPointInsideItArePicked) {
    auto line = doc->ModelSpace()->AddLine({0, 5, 0}, {9, 5, 0});
    // The node picked here is P-1's start node block, an entity of the network that is still not a
    // pipe.
    auto node = Named(pipes[0], pe::kStartNodeId);
    auto user = doc->Utility();
    user->QueuePick(line);
    user->QueuePick(acad::Cast<acad::AcadEntity>(node));
    user->QueuePick(pipes[0]);
    for (acad::Point3 p : {acad::Point3{0, 0, 0}, acad::Point3{25, 5, 0}, acad::Point3{25, 0, 0}}) user->QueuePoint(p);
    // The log is cleared so that only the events of this call are compared below.
    host::Ui().Clear();
    Line picked;
    acad::Point3 at{};
    EXPECT_TRUE(editing.GetSplitPipeAndPoint(*doc, picked, at));
    EXPECT_EQ(picked, pipes[0]);
    EXPECT_EQ(at, (acad::Point3{25, 0, 0}));
    using K = host::UiEvent::Kind;
    // Each stage is preceded by an escape command, once before the first pipe prompt and once
    // before the first point prompt. Every rejected pick or point shows a message box and then
    // asks again.
    const host::UiEvent escape{K::Command, "\x1b", 0, ""}, pipe{K::Prompt, "Select pipe to split:", 0, ""},
        point{K::Prompt, "Pick split point:", 0, ""};
    auto box = [](const char* text) { return host::UiEvent{K::MessageBox, text, 16, "Fluvamap"}; };
    EXPECT_THAT(host::Ui().Events(),
                testing::ElementsAre(escape, pipe, box("The selected entity is not a pipe!"), pipe,
                                     box("The selected entity is not a pipe!"), pipe, escape, point,
                                     box("The picked point lies at the pipe end!"), point,
                                     box("The picked point doesn't lie on the pipe!"), point));

    // Cancelling at the pipe prompt, cancelling at the point prompt after a valid pick, and an
    // empty queue all return false. None of them adds an entity.
    const std::size_t before = Entities();
    user->QueueCancel();
    EXPECT_FALSE(editing.GetSplitPipeAndPoint(*doc, picked, at));
    user->QueuePick(pipes[1]);
    user->QueueCancel();
    EXPECT_FALSE(editing.GetSplitPipeAndPoint(*doc, picked, at));
    EXPECT_FALSE(editing.GetSplitPipeAndPoint(*doc, picked, at)) << "a script that has run out";
    EXPECT_EQ(Entities(), before);
    Sound();
}

// The split at x = 10 is one fifth of P-1's 50 units. The pipe's inverts run 100 to 99, so the
// split level is 100 - 1 * 0.2 = 99.8. The node ground runs 110 to 105, giving 110 - 5 * 0.2 =
// 109.
TEST_F(Splitting, TheHalvesAndTheNodeTakeInterpolatedLevelsAndTheSplitPipesPlaces) {
    // Box - 1200 x 800 makes the box count 1 before the split.
    SetPipeData(pipes[0], "P-1", 100, 99, "Box - 1200 x 800");
    // A second P-1 at the end node, and number 3 free again.
    SetPipeData(pipes[2], "P-1", 0, 0, "Circular - 200");
    auto set = general.InitializeSelectionSet(*doc, "SetNodesForLowHigh");
    auto start = Named(pipes[0], pe::kStartNodeId), end = Named(pipes[0], pe::kEndNodeId);
    // N-1 gets ground 110 and sump 100, and N-2 gets ground 105. The node updates reuse the
    // selection set name that SetPipeData uses.
    editing.UpdateNodeData(*doc, fluvanet::IdText(*start), "N-1", 110, 100, "Match Inverts", *set);
    editing.UpdateNodeData(*doc, fluvanet::IdText(*end), "N-2", 105, 0, "No Matching", *set);
    // These are held so the test can check that the split pipe's label block and arrow are erased
    // along with it.
    auto label = Named(pipes[0], pe::kLabelBlockId), arrow = Named(pipes[0], pe::kArrowId);
    ASSERT_EQ(BoxCount(), "1");

    // The first half keeps the label P-1. The second half takes P-3, which is free after the
    // relabel, and the new node takes N-5 after N-1 to N-4.
    Halves h = Split(pipes[0], {10, 0, 0});
    EXPECT_EQ(h.first->Coordinates(), (std::vector<double>{0, 0, 10, 0}));
    EXPECT_EQ(h.second->Coordinates(), (std::vector<double>{10, 0, 50, 0}));
    for (const auto& e : std::vector<std::shared_ptr<acad::AcadEntity>>{h.first, h.second, h.node})
        EXPECT_EQ(e->Layer(), "Sewer - Network");
    using fluvanet::ElementRecord;
    ElementRecord one = ElementRecord::Read(h.first), two = ElementRecord::Read(h.second),
                  node = ElementRecord::Read(h.node);
    // The combined label is the element kind, the network and the label, joined by semicolons.
    EXPECT_EQ(one.Text(pe::kCombinedLabel), "Pipe;Sewer;P-1");
    EXPECT_EQ(two.Text(pe::kCombinedLabel), "Pipe;Sewer;P-3");
    EXPECT_EQ(node.Text(ne::kCombinedLabel), "Node;Sewer;N-5");
    EXPECT_DOUBLE_EQ(one.Number(pe::kEndInvert), 99.8);
    EXPECT_DOUBLE_EQ(two.Number(pe::kStartInvert), 99.8);
    EXPECT_DOUBLE_EQ(node.Number(ne::kSumpLevel), 99.8);
    EXPECT_DOUBLE_EQ(node.Number(ne::kGroundLevel), 109);
    // The second half copies the box section of the split pipe, including its rise of 800.
    EXPECT_EQ(two.Text(pe::kSectionShape), "SectionShape_Box");
    EXPECT_EQ(two.Number(pe::kRise), 800);
    EXPECT_EQ(one.Codes(), fluvanet::PipeRecordCodes());
    EXPECT_EQ(two.Codes(), fluvanet::PipeRecordCodes());
    EXPECT_EQ(node.Codes(), fluvanet::NodeRecordCodes());
    EXPECT_EQ(node.Text(ne::kElementType), "GravityNode");
    EXPECT_EQ(node.Get(ne::kMatchingCode), Variant(int16_t{3}));
    // The new node has neither a low/high label nor a low/high id.
    EXPECT_EQ(node.Text(ne::kLowHighLabel) + node.Text(ne::kLowHighId), "");
    // The new node lists the second half as a pipe starting at it and the first half as one ending
    // at it.
    EXPECT_EQ(node.Text(ne::kStartPipeIds) + node.Text(ne::kEndPipeIds), Ref(Id(h.second)) + Ref(Id(h.first)));
    // The old end nodes now name the halves in place of the split pipe. N-2's end lists also keep
    // pipes[2], which was relabelled P-1.
    EXPECT_EQ(RecordText(start, ne::kStartPipeIds), Ref(Id(h.first)));
    EXPECT_EQ(RecordText(start, ne::kStartPipeLabels), Ref("P-1"));
    EXPECT_EQ(RecordText(end, ne::kEndPipeLabels), Ref("P-3") + Ref("P-1"));
    EXPECT_EQ(RecordText(end, ne::kEndPipeIds), Ref(Id(h.second)) + Ref(Id(pipes[2])));
    // The library counts after the split are as asserted here: the box count goes from 1 to 2.
    EXPECT_EQ(BoxCount(), "2");
    EXPECT_EQ(Count(library.GetMaterialsArray(*doc), "PVC"), "4");
    // The split pipe is erased together with its label block and arrow.
    EXPECT_TRUE(pipes[0]->Erased() && label->Erased() && arrow->Erased());
    // Both P-1 are the user's doing; nothing else is amiss.
    EXPECT_THAT(NetworkFindings(*doc), testing::Each(testing::HasSubstr("label is used by 2 elements")));
    EXPECT_EQ(NetworkFindings(*doc).size(), 2u);
}

// The split point (80, 0) is P-2's inner vertex. The first half ends there, and the second half
// repeats it as its first two vertices.
TEST_F(Splitting, TheHostRunsTheStepsLateBoundAndAnInnerVertexStartsTheSecondHalfTwice) {
    doc->Utility()->QueuePick(pipes[1]);
    doc->Utility()->QueuePoint({80, 0, 0});
    auto server = std::make_shared<fluvanet::Editing>();
    // Every argument is passed by reference as a Variant, so the pipe, point, halves and node
    // filled in by one call are what the later calls receive.
    Variant document{doc}, pipe, point, first, second, node;
    // ASSERT stops the test here, so the later calls never run with an empty pipe or point.
    ASSERT_TRUE(vb::CBool(vb::CallByName(server, "GetSplitPipeAndPoint", com::CallType::Method, document, pipe, point)));
    vb::CallByName(server, "CreateSplitEntities", com::CallType::Method, document, pipe, point, first, second, node);
    vb::CallByName(server, "AssignSplitXdata", com::CallType::Method, document, pipe, point, first, second, node);
    vb::CallByName(server, "UpdateLibrariesAfterSplitting", com::CallType::Method, document, pipe);
    for (const char* step : {"UpdateCrossingsAfterSplitting", "UpdateProfilesAfterSplitting"})
        vb::CallByName(server, step, com::CallType::Method, document, pipe, first, second);
    vb::CallByName(server, "DeleteSplitPipe", com::CallType::Method, document, pipe);
    EXPECT_EQ(first.ObjectAs<acad::AcadLWPolyline>()->Coordinates(), (std::vector<double>{50, 0, 80, 0}));
    auto half = second.ObjectAs<acad::AcadLWPolyline>();
    EXPECT_EQ(half->Coordinates(), (std::vector<double>{80, 0, 80, 0, 80, 30}));
    // The second half gets a label block of its own, even though it starts with a zero-length
    // segment.
    EXPECT_FALSE(RecordText(half, pe::kLabelBlockId).empty());
    Sound();
}

TEST_F(Splitting, AnArcPartsIntoTwoArcsOfItsCircleAndLevelsRunAlongIt) {
    // A half circle about (110, 0) of radius 10 below its chord, then 10 straight on.
    auto drawn = doc->ModelSpace()->AddLightWeightPolyline({100, 0, 120, 0, 130, 0});
    // Bulge 1 is tan(pi / 4), a half circle of radius 10 on the 20-unit chord. The pipe's length
    // is therefore 10 * pi + 10.
    drawn->SetBulge(0, 1);
    auto set = general.InitializeSelectionSet(*doc, "Picked");
    set->AddItems({drawn});
    editing.CreateElementsInNetwork(*doc, *set, false, "Sewer", "Gravity");
    SetPipeData(drawn, "P-4", 10, 0, "Circular - 200");
    general.CreateNetworkDefintion(*doc, "Storm", "Gravity");
    // This storm pipe at x = 105 meets the circle near y = -8.66, which is on the quarter arc from
    // (100, 0) to (110, -10).
    Convert("Storm", {{105, -20, 105, -5}});
    const double pi = std::acos(-1.0), length = drawn->Length();
    ASSERT_NEAR(length, 10 * pi + 10, 1e-12);

    // (110, -10) is the arc's lowest point. Each half of the arc is a quarter circle with bulge
    // tan(pi / 8), and the straight segment stays with the second half.
    Halves h = Split(drawn, {110, -10, 0});
    EXPECT_EQ(h.first->Coordinates(), (std::vector<double>{100, 0, 110, -10}));
    EXPECT_EQ(h.second->Coordinates(), (std::vector<double>{110, -10, 120, 0, 130, 0}));
    EXPECT_NEAR(h.first->GetBulge(0), std::tan(pi / 8), 1e-12);
    EXPECT_NEAR(h.second->GetBulge(0), std::tan(pi / 8), 1e-12);
    EXPECT_EQ(h.second->GetBulge(1), 0);
    EXPECT_NEAR(h.first->Length() + h.second->Length(), length, 1e-9);
    // The quarter arc is 5 * pi long, so the invert falls from 10 by 10 * 5 * pi / length. That is
    // about 8.794.
    const double invert = 10 - 10 * (5 * pi) / length;
    EXPECT_NEAR(fluvanet::ElementRecord::Read(h.first).Number(pe::kEndInvert), invert, 1e-9);
    EXPECT_NEAR(fluvanet::ElementRecord::Read(h.node).Number(ne::kSumpLevel), invert, 1e-9);
    // The crossing on the first quarter circle stays with the first half.
    EXPECT_EQ(fluvanet::refs::LeadingKeys(RecordText(h.first, pe::kCrossingIds)).size(), 1u);
    EXPECT_EQ(RecordText(h.second, pe::kCrossingIds), "");
    Sound();
}

TEST_F(Splitting, EachCrossingGoesToTheHalfItsPointLiesOnElseToTheSecond) {
    general.CreateNetworkDefintion(*doc, "Storm", "Gravity");
    // These storm pipes cross P-1 at x = 5, 7 and 30, which gives three crossing annotations on
    // it.
    Convert("Storm", {{5, -10, 5, 10}, {7, -10, 7, 10}, {30, -10, 30, 10}});
    const std::vector<std::string> crossings = fluvanet::refs::LeadingKeys(RecordText(pipes[0], pe::kCrossingIds));
    ASSERT_EQ(crossings.size(), 3u);
    // Finds the annotation whose point entry reads as x. vb::Val takes the leading number, so
    // "7;0.001" still matches 7.
    auto annotationAt = [&](double x) {
        for (const std::string& id : crossings) {
            auto a = fluvanet::ObjectFromId(*doc, id);
            if (vb::Val(RecordText(a, fluvanet::crossing_entry::kPoint)) == x) return a;
        }
        return std::shared_ptr<acad::AcadObject>();
    };
    // Off by more than the first half's 8-decimal test allows.
    SetRecordEntry(annotationAt(7), fluvanet::crossing_entry::kPoint, Variant("7;0.001"));
    // The crossing at 5 lies on the first half. The one at 30 lies on the second half. The one at
    // 7 lies on neither, so it falls to the second half.
    Halves h = Split(pipes[0], {10, 0, 0});
    auto listed = [&](const Line& p) {
        std::vector<std::string> ids = fluvanet::refs::LeadingKeys(RecordText(p, pe::kCrossingIds));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(listed(h.first), (std::vector<std::string>{fluvanet::IdText(*annotationAt(5))}));
    std::vector<std::string> second{fluvanet::IdText(*annotationAt(7)), fluvanet::IdText(*annotationAt(30))};
    std::sort(second.begin(), second.end());
    EXPECT_EQ(listed(h.second), second);
    // Entry 1 of the moved annotation's record now names the second half, labelled P-4 because P-1
    // to P-3 are taken.
    EXPECT_THAT(RecordText(annotationAt(30), 1), testing::HasSubstr("SewerP-4"));
    Sound();
}

TEST_F(Splitting, TwoCrossingsOfOnePairUnderOneLabelEachKeepTheirOwnPlaceWhenSplitApart) {
    general.CreateNetworkDefintion(*doc, "Storm", "Gravity");
    // The storm line rises at x = 10, runs along y = 10, and comes down at x = 30, so it crosses
    // P-1 twice.
    const Line storm = Convert("Storm", {{10, -10, 10, 10, 30, 10, 30, -10}}).at(0);
    auto annotation = fluvanet::ObjectFromId(*doc, fluvanet::refs::ReferenceKey(RecordText(storm, pe::kCrossingIds)));
    // Adds a second annotation at x = 30 for the same pair of pipes, so both crossings start out
    // under one label.
    auto twin = crossing_testing::DrawTwinCrossing(*doc, annotation, 30, 0);
    Sound();
    // Splitting at x = 20 puts the crossing at 10 on the first half, P-1, and the one at 30 on the
    // second half, P-4. The storm pipe's labels then differ only in the sewer label.
    Halves h = Split(pipes[0], {20, 0, 0});
    EXPECT_EQ(RecordText(storm, pe::kCrossingIds), Ref(Id(acad::Cast<acad::AcadEntity>(annotation))) + Ref(Id(twin)));
    EXPECT_EQ(RecordText(storm, pe::kCrossingLabels),
              Ref("StormP-1SewerP-1Annotation") + Ref("StormP-1SewerP-4Annotation"));
    EXPECT_EQ(RecordText(h.second, pe::kCrossingLabels), Ref("StormP-1SewerP-4Annotation"));
    Sound();
}

TEST_F(Splitting, AProfileListsBothHalvesInItsDirectionAndIsFlagged) {
    NetworkBuilder net(*doc, "Sewer");
    AddProfileStyle(*doc, "Road");
    TestProfileOptions options;
    // P-1 runs in direction 0 in the profile, and P-2 runs in direction 1.
    options.directions = {"0", "1"};
    TestProfile profile = AddTestProfile(*doc, net, "L-1", "Road", {{pipes[0], "P-1"}, {pipes[1], "P-2"}}, options);
    // The split is at (80, 10), on P-2's second leg. Because P-2 runs reversed in the profile, its
    // second half (P-4) is listed before its first half (P-2).
    Halves h = Split(pipes[1], {80, 10, 0});
    auto record = profile.Record();
    EXPECT_EQ(record.Text(4), Ref("P-1") + Ref("P-4") + Ref("P-2"));
    EXPECT_EQ(record.Text(5), Ref(Id(pipes[0])) + Ref(Id(h.second)) + Ref(Id(h.first)));
    // Both halves inherit P-2's direction 1, and entry 15 is set to 1 once the profile has been
    // changed by the split.
    EXPECT_EQ(record.Text(6), ";0;1;1");
    EXPECT_EQ(record.Get(15), Variant(int16_t{1}));
    Sound();
}

TEST_F(Splitting, TheHalvesMustBeTwoEntitiesOtherThanTheSplitPipe) {
    general.CreateNetworkDefintion(*doc, "Storm", "Gravity");
    Convert("Storm", {{5, -10, 5, 10}});
    NetworkBuilder net(*doc, "Sewer");
    AddProfileStyle(*doc, "Road");
    TestProfile profile = AddTestProfile(*doc, net, "L-1", "Road", {{pipes[0], "P-1"}});
    const std::string crossings = RecordText(pipes[0], pe::kCrossingIds), listed = profile.Record().Text(5);
    // Each call listed the split pipe's crossings and profile places again, doubling them.
    Halves h;
    // The entities are created once, and every pairing below is tried three times. Each refused
    // call must leave the split pipe's crossings and the profile's list unchanged rather than
    // append to them again.
    editing.CreateSplitEntities(*doc, *pipes[0], {10, 0, 0}, h.first, h.second, h.node);
    for (int i = 0; i < 3; ++i) {
        // The three pairings are the split pipe as first half, the split pipe as second half, and
        // one half used twice.
        for (auto [one, two] : {std::pair{pipes[0], h.second}, std::pair{h.first, pipes[0]}, std::pair{h.first, h.first}}) {
            EXPECT_EQ(ErrorOf([&] { editing.UpdateCrossingsAfterSplitting(*doc, *pipes[0], *one, *two); }),
                      ErrorCode::InvalidProcedureCall);
            EXPECT_EQ(ErrorOf([&] { editing.UpdateProfilesAfterSplitting(*doc, *pipes[0], *one, *two); }),
                      ErrorCode::InvalidProcedureCall);
            EXPECT_EQ(ErrorOf([&] { editing.AssignSplitXdata(*doc, *pipes[0], {10, 0, 0}, *one, *two, *h.node); }),
                      ErrorCode::InvalidProcedureCall);
        }
    }
    // A split point that is no number.
    const std::size_t entities = Entities();
    // A NaN or an infinite coordinate is refused by both steps before anything is drawn or
    // written, so the entity count stays unchanged.
    for (const acad::Point3& at : {acad::Point3{std::nan(""), 0, 0}, acad::Point3{10, HUGE_VAL, 0}}) {
        EXPECT_EQ(ErrorOf([&] { editing.AssignSplitXdata(*doc, *pipes[0], at, *h.first, *h.second, *h.node); }),
                  ErrorCode::InvalidProcedureCall);
        Halves more;
        EXPECT_EQ(ErrorOf([&] { editing.CreateSplitEntities(*doc, *pipes[0], at, more.first, more.second, more.node); }),
                  ErrorCode::InvalidProcedureCall);
    }
    EXPECT_EQ(Entities(), entities);
    // None of the refused calls wrote a record on the first half or on the node.
    for (const auto& half : {std::static_pointer_cast<acad::AcadObject>(h.first), std::static_pointer_cast<acad::AcadObject>(h.node)})
        EXPECT_FALSE(fluvanet::ElementRecord::Read(half).Exists());
    EXPECT_EQ(RecordText(pipes[0], pe::kCrossingIds), crossings);
    EXPECT_EQ(profile.Record().Text(5), listed);

    // A locked label layer, where the labels could not go in: the halves and the node stay
    // bare, the end nodes as they were.
    auto n1 = Named(pipes[0], pe::kStartNodeId), n2 = Named(pipes[0], pe::kEndNodeId);
    // The end nodes' records are saved so the test can show that a refused AssignSplitXdata leaves
    // them exactly as they were.
    const fluvanet::ElementRecord n1Before = fluvanet::ElementRecord::Read(n1),
                                  n2Before = fluvanet::ElementRecord::Read(n2);
    const std::size_t drawn = Entities();
    // The labels go on the annotation layer, so locking it makes AssignSplitXdata refuse before
    // writing any record or drawing any label.
    doc->Layers()->Item(Variant("Sewer - Annotation"))->SetLock(true);
    EXPECT_EQ(ErrorOf([&] { editing.AssignSplitXdata(*doc, *pipes[0], {10, 0, 0}, *h.first, *h.second, *h.node); }),
              ErrorCode::OnLockedLayer);
    for (const std::shared_ptr<acad::AcadEntity>& e : {std::shared_ptr<acad::AcadEntity>(h.first),
                                                       std::shared_ptr<acad::AcadEntity>(h.second),
                                                       std::shared_ptr<acad::AcadEntity>(h.node)})
        EXPECT_FALSE(fluvanet::ElementRecord::Read(e).Exists());
    EXPECT_EQ(fluvanet::ElementRecord::Read(n1).Values(), n1Before.Values());
    EXPECT_EQ(fluvanet::ElementRecord::Read(n2).Values(), n2Before.Values());
    EXPECT_EQ(Entities(), drawn);
    Sound();
    // Unlocked again so the drawing is left as the rest of the test expects it.
    doc->Layers()->Item(Variant("Sewer - Annotation"))->SetLock(false);
}

TEST_F(Splitting, TheLastStepDeletesWithEventsOffAndPutsTheFlagBack) {
    // Records the events flag at the moment just before each entity is erased.
    struct FlagWatch : acad::EraseObserver {
        acad::AcadDocument* doc = nullptr;
        std::vector<int16_t> flags;
        void Erasing(const acad::AcadEntity&, Phase phase) override {
            if (phase == Phase::Before) flags.push_back(fluvanet::General().CheckEventsFlag(*doc));
        }
    };
    auto watch = std::make_shared<FlagWatch>();
    watch->doc = doc.get();
    doc->SetEraseObserver(watch);
    // All three erasures see the flag at 0, and afterwards the flag is back at 1.
    Split(pipes[0], {10, 0, 0});
    EXPECT_THAT(watch->flags, testing::ElementsAre(0, 0, 0));  // label block, arrow, pipe
    EXPECT_EQ(general.CheckEventsFlag(*doc), 1);
    // When the events flag is already off before the split, it is still off afterwards rather than
    // being switched on.
    general.TurnEventsOff(*doc);
    Split(pipes[1], {60, 0, 0});
    EXPECT_EQ(general.CheckEventsFlag(*doc), 0);
    Sound();

    // Refused whole: nothing goes when the label block's layer is locked, or when [18]
    // names no label block.
    general.TurnEventsOn(*doc);
    // Kept so the test can confirm that the label block survives both refusals below.
    auto label = Named(pipes[2], pe::kLabelBlockId);
    doc->Layers()->Item(Variant("Sewer - Annotation"))->SetLock(true);
    // The locked layer is refused before anything is erased, and the flag keeps its value of 1.
    EXPECT_EQ(ErrorOf([&] { editing.DeleteSplitPipe(*doc, *pipes[2]); }), ErrorCode::OnLockedLayer);
    EXPECT_EQ(general.CheckEventsFlag(*doc), 1);
    doc->Layers()->Item(Variant("Sewer - Annotation"))->SetLock(false);
    // The label block entry now points at the start node, which gives TypeMismatch, and neither
    // the pipe nor the label is erased.
    SetRecordEntry(pipes[2], pe::kLabelBlockId, Variant(RecordText(pipes[2], pe::kStartNodeId)));
    EXPECT_EQ(ErrorOf([&] { editing.DeleteSplitPipe(*doc, *pipes[2]); }), ErrorCode::TypeMismatch);
    EXPECT_FALSE(pipes[2]->Erased() || label->Erased());

    // A label block already gone counts as gone.
    acad::Cast<acad::AcadEntity>(label)->Delete();
    SetRecordEntry(pipes[2], pe::kArrowId, Variant(""));
    const std::size_t before = Entities();
    SetRecordEntry(pipes[2], pe::kLabelBlockId, Variant(Ref(fluvanet::IdText(*label))));
    editing.DeleteSplitPipe(*doc, *pipes[2]);
    EXPECT_TRUE(pipes[2]->Erased());
    EXPECT_EQ(Entities(), before - 1);
}

// This drawing gets only a hand-written pipe record, with no view style and no network definition,
// and the node insertion fails.
TEST(SplitEntities, AFailedInsertionTakesOutTheHalvesAgain) {
    auto doc = NewProjectDrawing();
    auto pipe = doc->ModelSpace()->AddLightWeightPolyline({0, 0, 10, 0});
    fluvanet::NewPipeRecord(pipe, "Sewer", "Gravity", "P-1", "Metric", {}).Write();
    const std::size_t before = doc->Database()->SpaceEntities().size();
    Line first, second;
    std::shared_ptr<acad::AcadBlockReference> node;
    // An error is thrown, the halves already drawn are removed again, and all three out pointers
    // are left empty.
    EXPECT_TRUE(ErrorOf([&] { fluvanet::Editing().CreateSplitEntities(*doc, *pipe, {5, 0, 0}, first, second, node); })
                    .has_value());
    EXPECT_EQ(doc->Database()->SpaceEntities().size(), before) << "no node block in this drawing";
    EXPECT_FALSE(first || second || node);
}

TEST_F(Splitting, ALockedLayerAnywhereInTheSequenceStopsItsFirstDrawingStep) {
    // Each locked in turn: the host's whole split goes through, or its first step refuses
    // with the drawing as it was; a lock met later would leave the split half done.
    const std::vector<std::string> locked{"Sewer - Network", "Sewer - Annotation", "Sewer - Arrow",
                                          "Crossing Point Annotation Lines", "Crossing Point Annotation Text", "0",
                                          "Drafting", "Profiles", "Storm - Network", "Storm - Annotation",
                                          "Label Texts"};
    // Each layer gets a freshly built drawing, so a lock or a partial split from one iteration
    // cannot affect the next.
    for (const std::string& layer : locked) {
        SCOPED_TRACE(layer);
        doc = NewProjectDrawing();
        // Setting 18 to "1" puts arrows on gravity pipes, so the arrow layer is involved in the
        // split.
        AddActiveViewStyle(*doc, ViewStyleSettings({{18, "1"}}));  // arrows on gravity pipes
        general.CreateNetworkDefintion(*doc, "Sewer", "Gravity");
        pipes = Convert("Sewer", {{0, 0, 50, 0}, {50, 0, 80, 0, 80, 30}, {50, 30, 50, 0}});
        general.CreateNetworkDefintion(*doc, "Storm", "Gravity");
        Convert("Storm", {{30, -10, 30, 10}});
        AddProfileStyle(*doc, "Road");
        const TestProfile l1 =
            AddTestProfile(*doc, NetworkBuilder(*doc, "Sewer"), "L-1", "Road", {{pipes[0], "P-1"}, {pipes[1], "P-2"}});
        // The profile block, the active layer and the label texts are each moved onto their own
        // layer, so every one of these can be locked in turn.
        l1.block->SetLayer(doc->Layers()->Add("Profiles")->Name());
        doc->SetActiveLayer(doc->Layers()->Add("Drafting"));
        // The user keeps the pipe labels' texts on a layer of their own.
        auto labelBlock = doc->Database()->FindBlock("Fluvamap_GravityPipeAttribute");
        for (int32_t i = 0; i < labelBlock->Count(); ++i) labelBlock->Item(i)->SetLayer(doc->Layers()->Add("Label Texts")->Name());
        Sound();
        doc->Layers()->Item(Variant(layer))->SetLock(true);
        // The full drawing text is saved so that a refusal can be checked against the exact state
        // before the split.
        const std::string before = bench_support::DrawingText(*doc);

        const acad::Point3 at{10, 0, 0};
        Halves h;
        try {
            // If this step refuses, the error must be OnLockedLayer, its message must name the
            // locked layer, and the drawing text must be unchanged.
            editing.CreateSplitEntities(*doc, *pipes[0], at, h.first, h.second, h.node);
        } catch (const com::Error& e) {
            EXPECT_EQ(e.Code(), ErrorCode::OnLockedLayer);
            EXPECT_THAT(e.Description(), testing::HasSubstr(layer));
            EXPECT_EQ(bench_support::DrawingText(*doc), before);
            continue;
        }
        // Tracks which later step is running, so a failure reports the step that hit the lock
        // after the drawing had already been changed.
        std::string step = "AssignSplitXdata";
        try {
            editing.AssignSplitXdata(*doc, *pipes[0], at, *h.first, *h.second, *h.node);
            step = "UpdateLibrariesAfterSplitting";
            editing.UpdateLibrariesAfterSplitting(*doc, *pipes[0]);
            step = "UpdateCrossingsAfterSplitting";
            editing.UpdateCrossingsAfterSplitting(*doc, *pipes[0], *h.first, *h.second);
            step = "UpdateProfilesAfterSplitting";
            editing.UpdateProfilesAfterSplitting(*doc, *pipes[0], *h.first, *h.second);
            step = "DeleteSplitPipe";
            editing.DeleteSplitPipe(*doc, *pipes[0]);
        } catch (const com::Error& e) {
            ADD_FAILURE() << step << ": " << e.Description();
        }
        // Whether the split was refused or completed, the network must have no findings.
        Sound();
    }
}

}  // namespace
