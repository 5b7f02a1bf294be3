// Turning picked lines and polylines into pipes and nodes: labels, records and links, which
// nodes pipe ends share, the library counts, and what a refused or failed conversion leaves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "annotation/view_style.h"
#include "core/general.h"
#include "core/library.h"
#include "core/reference_lists.h"
#include "crossing/crossing.h"
#include "editing/editing.h"
#include "editing/pipe_node_records.h"
#include "events/events.h"
#include "platform/ui_log.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"
#include "tests/support/erase_watch.h"
#include "tests/support/error_code.h"
#include "tests/support/network_builder.h"
#include "tests/support/network_invariants.h"
#include "tests/support/view_style.h"
#include "tests/support/xdata.h"

namespace {

using namespace testing_support;
using com::ErrorCode;
using com::Variant;
using testing::ElementsAre;
using testing::IsEmpty;
namespace pe = fluvanet::pipe_entry;
namespace ne = fluvanet::node_entry;
using Entities = std::vector<std::shared_ptr<acad::AcadEntity>>;

// Builds the reference form that record entries hold, so Ref("P-1") gives ";RelatedToP-1", the
// text the node and pipe lists below are compared against.
std::string Ref(const std::string& key) { return ";RelatedTo" + key; }

// Each test gets a new project drawing with an active view style and a gravity network "Sewer".
// Convert, NodeLabels and PipeLabels all default to that network.
class Conversion : public testing::Test {
protected:
    // Members are initialised in declaration order before this body runs, so doc, general, library
    // and editing already exist here even though they are declared last.
    Conversion() {
        AddActiveViewStyle(*doc, ViewStyleSettings());
        // "Sewer" is the only network defined at the start, so "Storm", "sewer" or type "Pressure"
        // in a test stay undefined unless that test defines them.
        general.CreateNetworkDefintion(*doc, "Sewer", "Gravity");
    }

    // Takes flat x, y pairs: {0, 0, 10, 0} is one segment from (0, 0) to (10, 0). Vertices are
    // given in plan only, so the polyline lies at z 0.
    std::shared_ptr<acad::AcadLWPolyline> Polyline(const std::vector<double>& xy) {
        return doc->ModelSpace()->AddLightWeightPolyline(xy);
    }
    // Adds the given entities to the set named "Picked" in the order given. That order decides
    // which pipe is converted first and so which labels it takes.
    std::shared_ptr<acad::AcadSelectionSet> SetOf(const Entities& entities) {
        auto set = general.InitializeSelectionSet(*doc, "Picked");
        set->AddItems(entities);
        return set;
    }
    // existing=false treats the network as new. AnExistingNetworkConnectsItsNodesANewOneOnlyItsOwn
    // shows that such a conversion then ignores nodes already drawn at a pipe end.
    void Convert(const Entities& entities, bool existing = false, const std::string& net = "Sewer",
                 const std::string& type = "Gravity") {
        editing.CreateElementsInNetwork(*doc, *SetOf(entities), existing, net, type);
    }
    // Fails the current test with every finding of the network checker printed. An empty list is
    // the expected state after each successful or rolled-back conversion.
    void Sound() {
        std::vector<std::string> findings = NetworkFindings(*doc);
        EXPECT_THAT(findings, IsEmpty()) << testing::PrintToString(findings);
    }

    // Items of an element's combined label.
    static std::string LabelOf(const std::shared_ptr<acad::AcadObject>& element) {
        // Entry 1 holds the combined label, for example "Pipe;Sewer;P-2". Item 2 after splitting
        // at ";" is "P-2". at() throws if the record has fewer than three items.
        return vb::Split(RecordText(element, 1), ";").at(2);
    }
    // Reads the reference text in the given pipe entry, takes its key and resolves the object. Two
    // pipe ends share a node exactly when this returns the same pointer.
    std::shared_ptr<acad::AcadBlockReference> Node(const std::shared_ptr<acad::AcadObject>& pipe, int32_t idEntry) {
        return acad::Cast<acad::AcadBlockReference>(
            fluvanet::ObjectFromId(*doc, fluvanet::refs::ReferenceKey(RecordText(pipe, idEntry))));
    }
    // The nodes of a network in drawing order, by label.
    std::vector<std::string> NodeLabels(const std::string& net = "Sewer") {
        // GetNetworkSet with 2 yields the network's nodes and with 1 its pipes, as NodeLabels and
        // PipeLabels use them.
        std::vector<std::string> labels;
        for (const auto& n : general.GetNetworkSet(*doc, net, 2)->Members()) labels.push_back(LabelOf(n));
        return labels;
    }
    std::vector<std::string> PipeLabels(const std::string& net = "Sewer") {
        std::vector<std::string> labels;
        for (const auto& p : general.GetNetworkSet(*doc, net, 1)->Members()) labels.push_back(LabelOf(p));
        return labels;
    }
    // Scans rows 0 to UBound(1) of a two-column table, with the name in column 0 and the count in
    // column 1. It returns "none" when no row names the item, which differs from a row holding
    // "0".
    std::string Count(const com::SafeArray& table, const std::string& name) {
        for (int32_t i = 0; i <= table.UBound(1); ++i)
            if (vb::CStr(table.Get(i, 0)) == name) return vb::CStr(table.Get(i, 1));
        return "none";
    }
    // Reads the project's material table, so MaterialCount("PVC") shows how many converted pipes
    // the library has counted.
    std::string MaterialCount(const std::string& name) { return Count(library.GetMaterialsArray(*doc), name); }
    // Reads only the "Circular" size table. The default new pipe appears there as "200".
    std::string SizeCount(const std::string& size) { return Count(library.GetSizesArray(*doc, "Circular"), size); }
    // Counts every entity in the drawing's spaces. Tests compare it before and after a call to
    // prove that nothing made during a failed step stays behind.
    std::size_t EntityCount() { return doc->Database()->SpaceEntities().size(); }
    // Every record of the drawing, in drawing order.
    std::vector<std::string> Records() {
        // Gives one string per entity, with "" for entities without a record, so positions line
        // up. Comparing two snapshots therefore catches changed values as well as records added or
        // removed.
        std::vector<std::string> all;
        for (const auto& e : doc->Database()->SpaceEntities()) {
            const fluvanet::ElementRecord record = fluvanet::ElementRecord::Read(e);
            // Values are joined with "|" so that a whole record compares as one string.
            all.push_back(record.Exists() ? vb::Join(record.ValuesVariant().Array().ToStrings(), "|") : "");
        }
        return all;
    }

    // Every test works on this drawing alone. The helpers and the three service objects all read
    // and write it.
    std::shared_ptr<acad::AcadDocument> doc = NewProjectDrawing();
    fluvanet::General general;
    fluvanet::Library library;
    fluvanet::Editing editing;
};

// The picked lines are replaced by polylines, and both originals end up erased. The first line
// lies at z 5, but its copy drops z, so its end (10, 0) meets the second line's start.
TEST_F(Conversion, TwoLinesEndToStartShareTheirMiddleNode) {
    auto first = doc->ModelSpace()->AddLine({0, 0, 5}, {10, 0, 5});
    auto second = doc->ModelSpace()->AddLine({10, 0, 0}, {10, 20, 0});
    doc->Utility()->QueueSelection({first, second});
    auto picked = editing.GetEntitiesToConvert(*doc);
    ASSERT_EQ(picked->Count(), 2);
    EXPECT_TRUE(first->Erased());
    EXPECT_TRUE(second->Erased());
    auto p1 = acad::Cast<acad::AcadLWPolyline>(picked->Item(0));
    // The set keeps the picked order, so index 0 is the copy of the first line.
    auto p2 = acad::Cast<acad::AcadLWPolyline>(picked->Item(1));
    EXPECT_EQ(p1->Coordinates(), (std::vector<double>{0, 0, 10, 0}));  // in plan: z is dropped
    EXPECT_EQ(p2->Coordinates(), (std::vector<double>{10, 0, 10, 20}));
    // The last two interface events are a command followed by the selection prompt. The test reads
    // them from the end, since earlier events may precede them.
    const std::vector<host::UiEvent>& ui = host::Ui().Events();
    ASSERT_GE(ui.size(), 2u);
    EXPECT_EQ(ui[ui.size() - 2], (host::UiEvent{host::UiEvent::Kind::Command, "\x1b", 0, ""}));
    EXPECT_EQ(ui.back(), (host::UiEvent{host::UiEvent::Kind::Prompt, "Select Entities to Convert:", 0, ""}));

    // Converting in set order labels N-1 and N-2 for P-1. P-2 reuses N-2 at (10, 0), so only N-3
    // is new and three nodes result.
    editing.CreateElementsInNetwork(*doc, *picked, false, "Sewer", "Gravity");
    Sound();
    // Both nodes of a pipe are labelled before the pipe.
    EXPECT_EQ(NodeLabels(), (std::vector<std::string>{"N-1", "N-2", "N-3"}));
    EXPECT_EQ(LabelOf(p1), "P-1");
    EXPECT_EQ(LabelOf(p2), "P-2");
    EXPECT_EQ(LabelOf(Node(p2, pe::kEndNodeId)), "N-3");
    EXPECT_EQ(p1->Layer(), "Sewer - Network");

    // The shared node lists P-1 among pipes ending at it and P-2 among pipes starting at it. Both
    // the label lists and the id lists are checked.
    auto shared = Node(p1, pe::kEndNodeId);
    EXPECT_EQ(Node(p2, pe::kStartNodeId), shared);
    fluvanet::ElementRecord node = fluvanet::ElementRecord::Read(shared);
    EXPECT_EQ(node.Text(ne::kEndPipeLabels), Ref("P-1"));
    EXPECT_EQ(node.Text(ne::kEndPipeIds), Ref(fluvanet::IdText(*p1)));
    EXPECT_EQ(node.Text(ne::kStartPipeLabels), Ref("P-2"));
    EXPECT_EQ(node.Text(ne::kStartPipeIds), Ref(fluvanet::IdText(*p2)));
    // A node record has 15 entries and a pipe record 24, each with its fixed code list.
    EXPECT_EQ(node.Codes(), fluvanet::NodeRecordCodes());
    EXPECT_EQ(node.Count(), 15);
    EXPECT_EQ(node.Text(ne::kCombinedLabel), "Node;Sewer;N-2");
    EXPECT_EQ(shared->InsertionPoint(), (acad::Point3{10, 0, 0}));

    fluvanet::ElementRecord pipe = fluvanet::ElementRecord::Read(p2);
    EXPECT_EQ(pipe.Count(), 24);
    EXPECT_EQ(pipe.Codes(), fluvanet::PipeRecordCodes());
    EXPECT_EQ(pipe.Text(pe::kCombinedLabel), "Pipe;Sewer;P-2");
    EXPECT_EQ(pipe.Text(pe::kStartNodeLabel), Ref("N-2"));
    EXPECT_EQ(pipe.Text(pe::kEndNodeLabel), Ref("N-3"));
    // A new pipe takes span 200 and material PVC. These are the values that the material and size
    // counts below find twice, once for each pipe.
    EXPECT_EQ(pipe.Number(pe::kSpan), 200);
    EXPECT_EQ(pipe.Text(pe::kMaterial), "PVC");
    // Labels and arrows as the active style shows them.
    EXPECT_FALSE(pipe.Text(pe::kLabelBlockId).empty());
    EXPECT_FALSE(pipe.Text(pe::kArrowId).empty());
    EXPECT_FALSE(node.Text(ne::kLabelBlockId).empty());

    // Every pipe is counted once, in the project's units.
    EXPECT_EQ(MaterialCount("PVC"), "2");
    EXPECT_EQ(SizeCount("200"), "2");
    // The layers the conversion made.
    for (const char* layer : {"Sewer - Network", "Sewer - Annotation", "Sewer - Arrow"})
        EXPECT_NO_THROW(doc->Layers()->Item(Variant(layer))) << layer;
}

// Coordinates are rounded to five decimals before ends are matched. 10.000004 and 10.000001 both
// give 10.00000 and share a node. 40.000006 gives 40.00001 and 40.000004 gives 40.00000, so those
// ends do not share one.
TEST_F(Conversion, EndsShareANodeWhenTheyAgreeToFiveDecimals) {
    auto a = Polyline({0, 0, 10.000004, 5});
    auto b = Polyline({10.000001, 5, 20, 5});
    auto c = Polyline({30, 0, 40.000006, 5});
    auto d = Polyline({40.000004, 5, 50, 5});
    // A coordinate just below zero rounds to -0, which is the node at 0.
    auto e = Polyline({-0.000001, 0.000002, 0, -20});
    Convert({a, b, c, d, e});
    Sound();
    EXPECT_EQ(Node(a, pe::kEndNodeId), Node(b, pe::kStartNodeId));
    EXPECT_NE(Node(c, pe::kEndNodeId), Node(d, pe::kStartNodeId));
    EXPECT_EQ(Node(e, pe::kStartNodeId), Node(a, pe::kStartNodeId));
    // The eight nodes are a's start, which e's start joins, a's end shared with b's start, b's
    // end, c's two ends, d's two ends and e's end.
    EXPECT_EQ(NodeLabels().size(), 8u);
    // A node stands where the first pipe end that made it lies.
    EXPECT_EQ(Node(a, pe::kEndNodeId)->InsertionPoint(), (acad::Point3{10.000004, 5, 0}));
}

// With existing=true, joined's start at (10, 0) joins the node P-1 ended on. Labels go on from the
// drawing, so the pipe is P-2 and its new end node N-3.
TEST_F(Conversion, AnExistingNetworkConnectsItsNodesANewOneOnlyItsOwn) {
    auto first = Polyline({0, 0, 10, 0});
    Convert({first});
    auto joined = Polyline({10, 0, 10, 10});
    Convert({joined}, true);
    EXPECT_EQ(Node(joined, pe::kStartNodeId), Node(first, pe::kEndNodeId));
    EXPECT_EQ(LabelOf(joined), "P-2");
    EXPECT_EQ(LabelOf(Node(joined, pe::kEndNodeId)), "N-3");

    // Told that the network is new, a conversion does not look at the nodes already there.
    auto apart = Polyline({10, 10, 20, 10});
    Convert({apart}, false);
    // apart starts exactly at joined's end (10, 10), yet it gets its own node N-4 because the
    // network was declared new.
    EXPECT_NE(Node(apart, pe::kStartNodeId), Node(joined, pe::kEndNodeId));
    EXPECT_EQ(LabelOf(Node(apart, pe::kStartNodeId)), "N-4");
    Sound();
}

// The ring's first and last vertex are both (0, 0), but the two ends of one pipe never share a
// node. The end node is still placed at (0, 0).
TEST_F(Conversion, AClosedPolylineGetsTwoNodesAtItsStart) {
    auto ring = Polyline({0, 0, 10, 0, 10, 10, 0, 0});
    Convert({ring});
    Sound();
    EXPECT_NE(Node(ring, pe::kStartNodeId), Node(ring, pe::kEndNodeId));
    EXPECT_EQ(Node(ring, pe::kEndNodeId)->InsertionPoint(), (acad::Point3{0, 0, 0}));
}

// The new branch starts at the pressure node hub, so its start invert is derived from hub's sump
// and the existing 600 pipe.
TEST_F(Conversion, APressurePipeComesInAtTheCentreLineOfTheNode) {
    general.CreateNetworkDefintion(*doc, "Main", "Pressure");
    NetworkBuilder main(*doc, "Main", "Pressure");
    TestNode hub = main.AddNode(10, 0);
    TestNode far = main.AddNode(20, 0);
    main.AddPipe(hub, far).SetSize("SectionShape_Circular", 600, 600);
    // This sump of 100 is the level that the worked sum at the check below starts from.
    hub.SetSump(100);
    auto branch = Polyline({10, 0, 10, -10});
    Convert({branch}, true, "Main", "Pressure");
    // Match Centerlines: 100 + 0.6 / 2 - 0.2 / 2.
    EXPECT_NEAR(fluvanet::ElementRecord::Read(branch).Number(pe::kStartInvert), 100.2, 1e-9);
    EXPECT_EQ(fluvanet::ElementRecord::Read(Node(branch, pe::kEndNodeId)).Number(ne::kMatchingCode), 1);
    EXPECT_EQ(LabelOf(branch), "P-2");
    EXPECT_EQ(LabelOf(Node(branch, pe::kEndNodeId)), "N-3");
    // Below the hub, the new end is a low point; the hub above both its neighbours a high one.
    EXPECT_EQ(RecordText(Node(branch, pe::kEndNodeId), ne::kLowHighLabel), Ref("N-3LowHigh"));
    EXPECT_EQ(RecordText(hub.block, ne::kLowHighLabel), Ref(hub.label + "LowHigh"));
    Sound();
}

// The Storm pipe from (10, -10) to (10, 10) crosses the Sewer pipe at (10, 0). Converting it
// yields one crossing point, and the Storm pipe's crossing entry holds one key.
TEST_F(Conversion, ASecondNetworkBuildsItsCrossingsWithTheFirst) {
    Convert({Polyline({0, 0, 20, 0})});
    general.CreateNetworkDefintion(*doc, "Storm", "Gravity");
    auto across = Polyline({10, -10, 10, 10});
    Convert({across}, false, "Storm");
    Sound();
    fluvanet::Crossing crossing;
    ASSERT_EQ(crossing.GetExistingCrossingPointsSet(*doc, "")->Count(), 1);
    EXPECT_EQ(fluvanet::refs::LeadingKeys(RecordText(across, pe::kCrossingIds)).size(), 1u);
}

// Each call is refused with InvalidProcedureCall: an empty set, an undefined network, a name
// differing only in case, a wrong type for "Sewer", and empty names. None of these calls may leave
// an entity, a layer, a record or a count behind.
TEST_F(Conversion, RefusedBeforeAnythingChanges) {
    auto pl = Polyline({0, 0, 10, 0});
    // Layer "0" is locked first, and the check at the end shows that the refusals leave the lock
    // as it was.
    doc->Layers()->Item(Variant("0"))->SetLock(true);
    const std::size_t before = EntityCount();
    const int32_t layers = doc->Layers()->Count();
    EXPECT_EQ(ErrorOf([&] { Convert({}); }), ErrorCode::InvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&] { Convert({pl}, false, "Storm"); }), ErrorCode::InvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&] { Convert({pl}, false, "sewer"); }), ErrorCode::InvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&] { Convert({pl}, false, "Sewer", "Pressure"); }), ErrorCode::InvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&] { Convert({pl}, false, "", ""); }), ErrorCode::InvalidProcedureCall);
    EXPECT_EQ(EntityCount(), before);
    EXPECT_EQ(doc->Layers()->Count(), layers);
    EXPECT_FALSE(fluvanet::ElementRecord::Read(pl).Exists());
    EXPECT_TRUE(doc->Layers()->Item(Variant("0"))->Lock());
    EXPECT_EQ(MaterialCount("PVC"), "0");
}

// a and b convert before the circle raises TypeMismatch. Their three nodes (N-2 shared at (10, 0))
// and their counts stay, c keeps no record and stays on "0", and "0" is locked again afterwards.
TEST_F(Conversion, AFailureMidwayKeepsAndCountsTheEarlierPipesAndRelocks) {
    auto a = Polyline({0, 0, 10, 0});
    auto b = Polyline({10, 0, 20, 0});
    auto circle = doc->ModelSpace()->AddCircle({30, 0, 0}, 2);
    auto c = Polyline({20, 0, 30, 0});
    doc->Layers()->Item(Variant("0"))->SetLock(true);
    EXPECT_EQ(ErrorOf([&] { Convert({a, b, circle, c}); }), ErrorCode::TypeMismatch);
    EXPECT_EQ(PipeLabels(), (std::vector<std::string>{"P-1", "P-2"}));
    EXPECT_EQ(NodeLabels(), (std::vector<std::string>{"N-1", "N-2", "N-3"}));
    EXPECT_FALSE(fluvanet::ElementRecord::Read(c).Exists());
    EXPECT_EQ(c->Layer(), "0");
    EXPECT_EQ(MaterialCount("PVC"), "2");
    EXPECT_EQ(SizeCount("200"), "2");
    EXPECT_TRUE(doc->Layers()->Item(Variant("0"))->Lock());
    Sound();
}

// ---- picking ----------------------------------------------------------------------------

TEST_F(Conversion, PickingLeavesOutTaggedEntitiesAndNeverRaises) {
    // A text record on an entity keeps it out of the pick whatever its content. A circle is not a
    // line or polyline and is also left out, so only plain is kept.
    auto tagged = Polyline({0, 0, 1, 0});
    SetTextRecord(*tagged, {";;Anything", "Annotation"});
    auto plain = Polyline({0, 5, 1, 5});
    auto taggedLine = doc->ModelSpace()->AddLine({0, 9, 0}, {1, 9, 0});
    SetTextRecord(*taggedLine, {";;Other", "Other"});
    auto circle = doc->ModelSpace()->AddCircle({0, 0, 0}, 1);
    doc->Utility()->QueueSelection({tagged, circle, plain, taggedLine});
    auto picked = editing.GetEntitiesToConvert(*doc);
    ASSERT_EQ(picked->Count(), 1);
    // plain is already a polyline, so the set holds the same entity, not a copy.
    EXPECT_EQ(picked->Item(0), plain);
    EXPECT_FALSE(taggedLine->Erased());

    // A cancelled selection returns an empty set, not nullptr.
    doc->Utility()->QueueCancel();
    picked = editing.GetEntitiesToConvert(*doc);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->Count(), 0);

    // A line or polyline on a locked layer stays as it is, without a copy, and out of the set;
    // drawn on the active layer, a line's copy would lie on a locked layer too.
    doc->SetActiveLayer(doc->Layers()->Add("Fixed"));
    auto fixed = doc->ModelSpace()->AddLine({0, 20, 0}, {5, 20, 0});
    auto fixedPolyline = Polyline({0, 25, 5, 25});
    auto free = doc->ModelSpace()->AddLine({0, 30, 0}, {5, 30, 0});
    free->SetLayer("0");
    doc->Layers()->Item(Variant("Fixed"))->SetLock(true);
    // free is replaced one for one by a polyline copy, so the entity count stays the same while
    // free is erased.
    const std::size_t before = EntityCount();
    doc->Utility()->QueueSelection({fixed, plain, fixedPolyline, free});
    picked = editing.GetEntitiesToConvert(*doc);
    EXPECT_FALSE(fixed->Erased());
    EXPECT_TRUE(free->Erased());
    EXPECT_EQ(EntityCount(), before);
    ASSERT_EQ(picked->Count(), 2);
    EXPECT_EQ(picked->Item(0), plain);
    // The second item is free's polyline copy, checked by kind because it is a new entity.
    EXPECT_EQ(picked->Item(1)->DxfName(), "LWPOLYLINE");

    // A set that cannot be made is Nothing, not an error.
    picked->Delete();
    // A set of this name is added so that GetEntitiesToConvert cannot create its own set. The call
    // then returns nullptr instead of raising.
    doc->SelectionSets()->Add("setentitiestoconvert");
    doc->Utility()->QueueSelection({plain});
    EXPECT_EQ(editing.GetEntitiesToConvert(*doc), nullptr);
}

// ---- called alone -----------------------------------------------------------------------

class ConversionAlone : public Conversion {
protected:
    // Makes the three standard layers and the label blocks that CreateElementsInNetwork would
    // otherwise make first, so ConvertPlIntoPipe can be called directly.
    ConversionAlone() {
        for (const char* layer : {"Network", "Annotation", "Arrow"}) general.CreateStandardLayer(*doc, "Sewer", layer);
        fluvanet::ViewStyle vs;
        vs.DefineAttributeBlocks(*doc, vs.GetAnnotationFormatArray(vs.GetActiveViewStyleSettingsArray(*doc)));
    }
    // Every direct call is given these two sets. nodes holds the existing nodes that a pipe end
    // may join, and later checks look at what each set holds after a call.
    std::shared_ptr<acad::AcadSelectionSet> nodes = general.InitializeSelectionSet(*doc, "SetExistingNodes");
    std::shared_ptr<acad::AcadSelectionSet> lowHigh = general.InitializeSelectionSet(*doc, "SetNodesForLowHigh");
};

// A failed pipe must leave every record as it found it, including the found node's sump and pipe
// lists, and no entity it made may remain.
TEST_F(ConversionAlone, AFailedPipeTakesOutWhatItMadeAndUnlistsItselfFromTheNodeItFound) {
    NetworkBuilder net(*doc, "Sewer");
    TestChain chain = net.AddChain({{0, 0}, {10, 0}, {10, 10}});
    for (const TestNode& n : chain.nodes) nodes->AddItems({n.block});
    const TestNode& found = chain.nodes[1];
    // The node matches inverts: the pipe ending at it takes its sump before the failure.
    SetRecordEntry(found.block, ne::kMatchingCode, Variant(int16_t{3}));
    found.SetSump(99);
    chain.pipes[0].SetInverts(101, 100);
    // This snapshot of the found node's start lists shows that the failed pipe's entry, added
    // while it was being built, is removed again.
    const std::string startLists = RecordText(found.block, ne::kStartPipeLabels) + RecordText(found.block, ne::kStartPipeIds);
    // The pipe's label cannot be filled: its definition holds only constant attributes,
    // which its references do not get. The new end node and its label are made first.
    doc->Blocks()->Item(Variant("Fluvamap_GravityPipeAttribute"))->Delete();
    auto constant = doc->Blocks()->Add({0, 0, 0}, "Fluvamap_GravityPipeAttribute");
    for (int i = 0; i < 12; ++i) constant->AddAttribute(1, 2, "Fixed", {0, 0, 0}, "Fixed", "");
    // The pipe starts at the found node (10, 0) and ends at a new point (20, 0). A new end node
    // and its label are therefore made before the label fill fails.
    auto pipe = Polyline({10, 0, 20, 0});
    doc->Layers()->Add("Drawn");
    pipe->SetLayer("Drawn");
    const std::size_t before = EntityCount();
    const std::vector<std::string> records = Records();
    // The watch records every erasure made during the call, so the check below can see how the
    // made objects were removed.
    auto flags = WatchErasures(*doc);
    EXPECT_EQ(ErrorOf([&] { editing.ConvertPlIntoPipe(*doc, *pipe, *nodes, "Sewer", "Gravity", *lowHigh); }),
              ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(Records(), records);
    doc->SetEraseObserver(nullptr);
    // The pipe's empty label, the new node and its label went again, with no erase handler told.
    EXPECT_EQ(flags->flags, (std::vector<int16_t>{0, 0, 0}));
    EXPECT_EQ(EntityCount(), before);
    EXPECT_FALSE(fluvanet::ElementRecord::Read(pipe).Exists());
    EXPECT_EQ(pipe->Layer(), "Drawn");
    EXPECT_EQ(RecordText(found.block, ne::kStartPipeLabels) + RecordText(found.block, ne::kStartPipeIds), startLists);
    // Only the chain's second pipe still starts at the found node.
    EXPECT_EQ(RecordText(found.block, ne::kStartPipeLabels), Ref("P-2"));
    EXPECT_EQ(nodes->Count(), 3);
    for (const auto& n : lowHigh->Members()) EXPECT_FALSE(n->Erased());
    // The events flag reads 1 again after the failure.
    EXPECT_EQ(general.CheckEventsFlag(*doc), 1);
    EXPECT_EQ(MaterialCount("PVC"), "0");
    Sound();

    // Called alone, a pipe counts itself.
    fluvanet::ViewStyle vs;
    vs.DefineAttributeBlocks(*doc, vs.GetAnnotationFormatArray(vs.GetActiveViewStyleSettingsArray(*doc)));
    // This polyline starts at chain node 2 (10, 10) and joins it. P-1 and P-2 are held by the
    // chain, so it becomes P-3, and it alone is counted in the materials.
    auto next = Polyline({10, 10, 0, 10});
    editing.ConvertPlIntoPipe(*doc, *next, *nodes, "Sewer", "Gravity", *lowHigh);
    EXPECT_EQ(MaterialCount("PVC"), "1");
    EXPECT_EQ(Node(next, pe::kStartNodeId), chain.nodes[2].block);
    EXPECT_EQ(LabelOf(next), "P-3");
}

// A zero-length polyline raises DivisionByZero, a line raises TypeMismatch, and a second
// conversion of the same polyline raises InvalidProcedureCall. Each is refused before anything is
// added.
TEST_F(ConversionAlone, ChecksComeBeforeTheFirstObjectGoesIn) {
    const std::size_t before = EntityCount();
    auto point = Polyline({5, 5, 5, 5});
    EXPECT_EQ(ErrorOf([&] { editing.ConvertPlIntoPipe(*doc, *point, *nodes, "Sewer", "Gravity", *lowHigh); }),
              ErrorCode::DivisionByZero);
    auto line = doc->ModelSpace()->AddLine({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(ErrorOf([&] { editing.ConvertPlIntoPipe(*doc, *line, *nodes, "Sewer", "Gravity", *lowHigh); }),
              ErrorCode::TypeMismatch);
    // Converting a pipe again would cut it off from its nodes.
    auto pipe = Polyline({0, 0, 1, 0});
    editing.ConvertPlIntoPipe(*doc, *pipe, *nodes, "Sewer", "Gravity", *lowHigh);
    const std::size_t converted = EntityCount();
    EXPECT_EQ(ErrorOf([&] { editing.ConvertPlIntoPipe(*doc, *pipe, *nodes, "Sewer", "Gravity", *lowHigh); }),
              ErrorCode::InvalidProcedureCall);
    EXPECT_EQ(EntityCount(), converted);
    // 9 new entities in all: the point polyline, the line and the pipe, the pipe's two nodes and
    // their two labels, and the pipe's label and arrow.
    EXPECT_EQ(converted, before + 3 + 2 + 2 + 2);  // the three drawn, two nodes, their labels, label and arrow
    // A polyline on a locked layer could not take its record: no node is made for it first.
    doc->Layers()->Add("Fixed");
    auto fixed = Polyline({0, 5, 1, 5});
    fixed->SetLayer("Fixed");
    doc->Layers()->Item(Variant("Fixed"))->SetLock(true);
    auto watch = WatchErasures(*doc);
    // No erasure is watched, because nothing was made for the locked polyline. The only new entity
    // is fixed itself.
    EXPECT_EQ(ErrorOf([&] { editing.ConvertPlIntoPipe(*doc, *fixed, *nodes, "Sewer", "Gravity", *lowHigh); }),
              ErrorCode::OnLockedLayer);
    doc->SetEraseObserver(nullptr);
    EXPECT_THAT(watch->flags, IsEmpty());
    EXPECT_EQ(EntityCount(), converted + 1);
    Sound();
}

// The pipe is drawn on "Drawn" as the active layer. unchanged asserts that a refused call left the
// entity count, the layer count, the pipe's record and the PVC count untouched.
TEST_F(ConversionAlone, WhatItsLabelsNeedIsMetBeforeTheFirstWrite) {
    doc->SetActiveLayer(doc->Layers()->Add("Drawn"));
    auto pipe = Polyline({0, 0, 10, 0});
    const std::size_t before = EntityCount();
    const int32_t layers = doc->Layers()->Count();
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(EntityCount(), before) << what;
        EXPECT_EQ(doc->Layers()->Count(), layers) << what;
        EXPECT_FALSE(fluvanet::ElementRecord::Read(pipe).Exists()) << what;
        EXPECT_EQ(MaterialCount("PVC"), "0") << what;
    };
    // A network the project does not define takes no pipe, as it takes no conversion.
    try {
        // The description names the missing network, so the caller sees why the pipe was refused.
        editing.ConvertPlIntoPipe(*doc, *pipe, *nodes, "Storm", "Gravity", *lowHigh);
        ADD_FAILURE() << "a pipe for no network";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.Code(), ErrorCode::InvalidProcedureCall);
        EXPECT_THAT(e.Description(), testing::HasSubstr("the network \"Storm\" is not defined"));
    }
    unchanged("no network");

    // In a drawing that holds nodes already, the library points the pipe is counted in lie
    // on a locked layer.
    general.CreateStandardBlock(*doc, "Node");
    doc->Layers()->Item(Variant("0"))->SetLock(true);
    EXPECT_EQ(ErrorOf([&] { editing.ConvertPlIntoPipe(*doc, *pipe, *nodes, "Sewer", "Gravity", *lowHigh); }),
              ErrorCode::OnLockedLayer);
    unchanged("libraries locked");
    doc->Layers()->Item(Variant("0"))->SetLock(false);

    // The pipe's arrow meets its locked layer before the node's label makes a purged
    // annotation layer again or defines a purged node label.
    doc->Layers()->Item(Variant("Sewer - Annotation"))->Delete();
    doc->Blocks()->Item(Variant("Fluvamap_GravityNodeAttribute"))->Delete();
    doc->Layers()->Item(Variant("Sewer - Arrow"))->SetLock(true);
    // The arrow's locked layer is met first, so the purged annotation layer and node label block
    // are still absent afterwards.
    EXPECT_EQ(ErrorOf([&] { editing.ConvertPlIntoPipe(*doc, *pipe, *nodes, "Sewer", "Gravity", *lowHigh); }),
              ErrorCode::OnLockedLayer);
    EXPECT_EQ(doc->Database()->FindLayer("Sewer - Annotation"), nullptr);
    EXPECT_EQ(doc->Database()->FindBlock("Fluvamap_GravityNodeAttribute"), nullptr);
    EXPECT_EQ(EntityCount(), before);
    EXPECT_FALSE(fluvanet::ElementRecord::Read(pipe).Exists());
    doc->Layers()->Item(Variant("Sewer - Arrow"))->SetLock(false);

    // Every label definition purged: the pipe's as well as its nodes' are defined first.
    for (const char* block : {"Fluvamap_GravityPipeAttribute", "Fluvamap_PressurePipeAttribute",
                              "Fluvamap_PressureNodeAttribute", "Fluvamap_DirectionArrow"})
        doc->Blocks()->Item(Variant(block))->Delete();
    // With every label block purged, one call redefines them all. The pipe's label and arrow and
    // both nodes' labels are filled, and the pipe is counted once.
    editing.ConvertPlIntoPipe(*doc, *pipe, *nodes, "Sewer", "Gravity", *lowHigh);
    EXPECT_NE(RecordText(pipe, pe::kLabelBlockId), "");
    EXPECT_NE(RecordText(pipe, pe::kArrowId), "");
    for (int32_t end : {pe::kStartNodeId, pe::kEndNodeId})
        EXPECT_NE(RecordText(Node(pipe, end), ne::kLabelBlockId), "");
    EXPECT_EQ(MaterialCount("PVC"), "1");
    Sound();
}

// CreateNewNode refuses an undefined network without creating its "Storm - Network" layer. It also
// refuses a locked active layer, a NaN or infinite coordinate, and leaves the entity count
// unchanged each time.
TEST_F(ConversionAlone, ANodeThatCannotBePlacedGoesAgain) {
    const std::size_t before = EntityCount();
    // A network the project does not define takes no node, as it takes no conversion.
    try {
        editing.CreateNewNode(*doc, 1, 2, "Storm", "Gravity", *nodes);
        ADD_FAILURE() << "a node for no network";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.Code(), ErrorCode::InvalidProcedureCall);
        EXPECT_THAT(e.Description(), testing::HasSubstr("the network \"Storm\" is not defined"));
    }
    EXPECT_EQ(EntityCount(), before);
    EXPECT_EQ(nodes->Count(), 0);
    EXPECT_EQ(doc->Database()->FindLayer("Storm - Network"), nullptr);
    // Nor on a locked active layer, where it is made and could not be taken out again.
    doc->Layers()->Item(Variant("0"))->SetLock(true);
    EXPECT_EQ(ErrorOf([&] { editing.CreateNewNode(*doc, 1, 2, "Sewer", "Gravity", *nodes); }),
              ErrorCode::OnLockedLayer);
    EXPECT_EQ(EntityCount(), before);
    doc->Layers()->Item(Variant("0"))->SetLock(false);
    for (double nan : {std::nan(""), -HUGE_VAL})
        EXPECT_EQ(ErrorOf([&] { editing.CreateNewNode(*doc, 1, nan, "Sewer", "Gravity", *nodes); }),
                  ErrorCode::InvalidProcedureCall);
    EXPECT_EQ(EntityCount(), before);

    // The user purged the network layer and the unused label definitions: what the node
    // needs is made again, and only that.
    doc->Layers()->Item(Variant("Sewer - Network"))->Delete();
    for (const char* block : {"Fluvamap_GravityNodeAttribute", "Fluvamap_PressurePipeAttribute"})
        doc->Blocks()->Item(Variant(block))->Delete();
    // The purged network layer comes back with colour index 4, and the node is placed at (1, 2, 0)
    // as N-1. The pressure pipe label block stays absent because a gravity node does not need it.
    auto node = editing.CreateNewNode(*doc, 1, 2, "Sewer", "Gravity", *nodes);
    EXPECT_EQ(nodes->Members(), Entities{node});
    EXPECT_EQ(node->InsertionPoint(), (acad::Point3{1, 2, 0}));
    EXPECT_EQ(RecordText(node, ne::kCombinedLabel), "Node;Sewer;N-1");
    EXPECT_EQ(node->Layer(), "Sewer - Network");
    EXPECT_EQ(doc->Database()->FindLayer("Sewer - Network")->TrueColor()->ColorIndex(), 4);
    EXPECT_NE(RecordText(node, ne::kLabelBlockId), "");
    EXPECT_EQ(doc->Database()->FindBlock("Fluvamap_PressurePipeAttribute"), nullptr);

    // A style that shows no node lines draws no label: the annotation layer is not asked for.
    AddActiveViewStyle(*doc, ViewStyleSettings({{33, "0;;"}}, "Bare"));
    doc->Layers()->Item(Variant("Sewer - Annotation"))->SetLock(true);
    auto bare = editing.CreateNewNode(*doc, 5, 2, "Sewer", "Gravity", *nodes);
    EXPECT_EQ(RecordText(bare, ne::kLabelBlockId), "");
    Sound();

    // A node that fails takes out the network layer it made; one that cannot go keeps the
    // layer in use, and that is told, not passed over.
    general.CreateNetworkDefintion(*doc, "Storm", "Gravity");
    doc->Layers()->Item(Variant("Storm - Network"))->Delete();
    auto gone = general.InitializeSelectionSet(*doc, "Gone");
    gone->Delete();
    auto watch = WatchErasures(*doc);
    // Erasing any block reference fails here, and the set passed in was deleted. The node cannot
    // be added to the set and cannot be removed again, so the call raises CannotDelete.
    watch->failWhen = [](const acad::AcadEntity& e) { return e.ObjectName() == "AcDbBlockReference"; };
    try {
        editing.CreateNewNode(*doc, 9, 2, "Storm", "Gravity", *gone);
        ADD_FAILURE() << "a node added to a deleted set";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.Code(), ErrorCode::CannotDelete);
        EXPECT_THAT(e.Description(), testing::HasSubstr("Storm - Network"));
        // The description names the layer kept in use and carries the first failure, so the user
        // sees both.
        EXPECT_THAT(e.Description(), testing::HasSubstr("undoing what failed with"));
    }
    doc->SetEraseObserver(nullptr);
}

// ---- the index against the scans ----------------------------------------------------------

// Several nodes at one point, labels with gaps, and pipes whose ends meet them in an order
// that decides which node each end takes.
void CrowdedNetwork(acad::AcadDocument& doc) {
    // Nodes at (0, 0) are drawn in the order N-1, N-4, N-2, and (10, 0) holds N-5 and X-7. Labels
    // N-3, N-7 and N-8 and pipe label P-1 are free, since only P-2 is used.
    NetworkBuilder net(doc, "Sewer");
    net.AddNode(0, 0, "N-1");
    net.AddNode(0, 0, "N-4");
    net.AddNode(10, 0, "N-5");
    net.AddNode(0, 0, "N-2");
    net.AddNode(10, 0, "X-7");
    net.AddNode(20, 0, "N-6");
    TestNode a = net.AddNode(30, 0, "N-9");
    TestNode b = net.AddNode(40, 0, "N-10");
    net.AddPipe(a, b, "P-2", {});
}

std::vector<std::vector<double>> CrowdedPolylines() {
    // The list includes a ring back to (0, 0), an end at (10, 0.000001), a start at (-0.000001, 0)
    // and a pipe off every node at (60, 0). The five-decimal rounding makes the last three of
    // these shapes distinct cases.
    return {{0, 0, 10, 0},    {10, 0, 0, 0},  {0, 0, 5, 5, 0, 0}, {10, 0, 20, 0}, {20, 0, 10, 0.000001},
            {30, 0, 50, 0},   {50, 0, 50, 9}, {50, 9, 0, 0},      {-0.000001, 0, 10, 0}, {60, 0, 60, 0.5}};
}

using Outcome = std::vector<std::tuple<std::string, std::string, std::string, std::string>>;

// Produces one tuple per pipe, holding its combined label, "label@x,y" for each end node and
// "start/end" inverts. Two runs are equal only if every pipe joined the same nodes with the same
// inverts.
Outcome Converted(acad::AcadDocument& doc, const Entities& pipes) {
    Outcome out;
    fluvanet::General general;
    for (const auto& p : pipes) {
        auto node = [&](int32_t entry) {
            auto n = fluvanet::ObjectFromId(doc, fluvanet::refs::ReferenceKey(RecordText(p, entry)));
            acad::Point3 at = acad::Cast<acad::AcadBlockReference>(n)->InsertionPoint();
            return RecordText(n, 1) + "@" + vb::CStr(at[0]) + "," + vb::CStr(at[1]);
        };
        out.emplace_back(RecordText(p, 1), node(pe::kStartNodeId), node(pe::kEndNodeId),
                         RecordText(p, pe::kStartInvert) + "/" + RecordText(p, pe::kEndInvert));
    }
    return out;
}

// Builds the crowded drawing twice, once with one CreateElementsInNetwork call and once with
// ConvertPlIntoPipe per polyline. Both runs must give the same nodes, labels and inverts.
TEST(ConversionIndex, GivesTheNodesAndLabelsOfThePublicMethodsOneByOne) {
    auto build = [](bool together) {
        auto doc = NewProjectDrawing();
        AddActiveViewStyle(*doc, ViewStyleSettings());
        CrowdedNetwork(*doc);
        fluvanet::General general;
        fluvanet::Editing editing;
        Entities pipes;
        for (const auto& xy : CrowdedPolylines()) pipes.push_back(doc->ModelSpace()->AddLightWeightPolyline(xy));
        if (together) {
            auto set = general.InitializeSelectionSet(*doc, "Picked");
            set->AddItems(pipes);
            editing.CreateElementsInNetwork(*doc, *set, true, "Sewer", "Gravity");
        } else {
            for (const char* layer : {"Network", "Annotation", "Arrow"})
                general.CreateStandardLayer(*doc, "Sewer", layer);
            fluvanet::ViewStyle vs;
            vs.DefineAttributeBlocks(*doc, vs.GetAnnotationFormatArray(vs.GetActiveViewStyleSettingsArray(*doc)));
            auto nodes = general.GetNetworkSet(*doc, "Sewer", 2);
            auto lowHigh = general.InitializeSelectionSet(*doc, "SetNodesForLowHigh");
            for (const auto& p : pipes) editing.ConvertPlIntoPipe(*doc, *p, *nodes, "Sewer", "Gravity", *lowHigh);
        }
        EXPECT_THAT(NetworkFindings(*doc), IsEmpty());
        return Converted(*doc, pipes);
    };
    Outcome together = build(true);
    Outcome alone = build(false);
    EXPECT_EQ(together, alone);
    // The scans take the last node at the start point before they meet one at the end.
    ASSERT_EQ(together.size(), 10u);
    // The first pipe starts on N-4 of the three nodes at (0, 0) and ends on N-5 of the two at (10,
    // 0). The second pipe reverses this.
    EXPECT_EQ(std::get<1>(together[0]), "Node;Sewer;N-4@0,0");
    EXPECT_EQ(std::get<2>(together[0]), "Node;Sewer;N-5@10,0");
    EXPECT_EQ(std::get<1>(together[1]), "Node;Sewer;N-5@10,0");
    EXPECT_EQ(std::get<2>(together[1]), "Node;Sewer;N-4@0,0");
    EXPECT_EQ(std::get<1>(together[2]), "Node;Sewer;N-2@0,0");
    EXPECT_EQ(std::get<2>(together[2]), "Node;Sewer;N-3@0,0");  // a new node at the start of a ring
    // P-2 is held by the drawn pipe, so the first two conversions take P-1 and P-3.
    EXPECT_EQ(std::get<0>(together[0]), "Pipe;Sewer;P-1");
    EXPECT_EQ(std::get<0>(together[1]), "Pipe;Sewer;P-3");
    // Pipe 8 starts at -0.000001, which rounds to 0, so it takes the same node N-4 as pipe 0.
    EXPECT_EQ(std::get<1>(together[8]), "Node;Sewer;N-4@0,0");
}

// ---- labels -------------------------------------------------------------------------------

class NextLabel : public Conversion {
protected:
    // Inserts node references at the origin, each with a record of the given network and label.
    // Only these records matter to GetNextLabel.
    void Nodes(const std::vector<std::string>& labels, const std::string& net = "Sewer") {
        fluvanet::General().CreateStandardBlock(*doc, "Node");
        for (const std::string& label : labels) {
            auto n = doc->ModelSpace()->InsertBlock({0, 0, 0}, "Fluvamap_Node", 1, 1, 1, 0);
            fluvanet::NewNodeRecord(n, net, "Gravity", label).Write();
        }
    }
    // Defaults to gravity nodes, so Next() gives the next "N-" label of "Sewer".
    std::string Next(const std::string& type = "GravityNode") { return editing.GetNextLabel(*doc, "Sewer", type); }
};

// Empty drawing: N-1. With N-1, N-2 and N-4 present, the lowest free number is 3.
TEST_F(NextLabel, TheLowestNumberNoLabelHolds) {
    EXPECT_EQ(Next(), "N-1");
    EXPECT_EQ(Next("GravityPipe"), "P-1");
    Nodes({"N-1", "N-2", "N-4"});
    EXPECT_EQ(Next(), "N-3");
    // Another network, and texts without a number or out of range, take nothing.
    Nodes({"N-3"}, "Storm");
    Nodes({"N-x", "AB", "N-0", "N-10001", "N-1e300", "N--3"});
    EXPECT_EQ(Next(), "N-3");
    // The two leading characters are not compared; halves round to even.
    Nodes({"Q-3", "N-4.5", "N-5.5"});
    EXPECT_EQ(Next(), "N-5");
    Nodes({"N- 5"});
    EXPECT_EQ(Next(), "N-7");
    // Node labels never block pipe labels: both pipe types still start at P-1.
    EXPECT_EQ(Next("GravityPipe"), "P-1");
    EXPECT_EQ(Next("PressurePipe"), "P-1");
}

// Labels run from 1 to 10000 (N-0 and N-10001 were ignored above). With all 10000 held, Next
// raises Overflow while pipe labels stay free.
TEST_F(NextLabel, NoFreeLabelRaisesAndAConversionMakesNothing) {
    std::vector<std::string> all;
    for (int n = 1; n <= 10000; ++n) all.push_back("N-" + std::to_string(n));
    Nodes(all);
    EXPECT_EQ(ErrorOf([&] { Next(); }), ErrorCode::Overflow);
    EXPECT_EQ(Next("GravityPipe"), "P-1");
    const std::size_t before = EntityCount();
    // The conversion needs a new node label and fails with Overflow, leaving only the polyline and
    // no counted material.
    EXPECT_EQ(ErrorOf([&] { Convert({Polyline({0, 5, 10, 5})}); }), ErrorCode::Overflow);
    EXPECT_EQ(EntityCount(), before + 1);  // the polyline only
    EXPECT_EQ(MaterialCount("PVC"), "0");
}

TEST_F(NextLabel, ADrawingOfMoreTaggedBlocksThanASixteenBitIndexTakesNewElements) {
    // Tagged block references of a kind no network knows, copied straight through the
    // platform: every label search reads them all.
    doc->Blocks()->Add({0, 0, 0}, "Tag")->AddPoint({0, 0, 0});
    auto tag = doc->ModelSpace()->InsertBlock({0, -10, 0}, "Tag", 1, 1, 1, 0);
    fluvanet::ElementRecord::Create(tag, {1001, 1000, 1000}, {Variant("Fluvamap"), Variant("Tag;;T"), Variant("Tag")})
        .Write();
    // The original and its copies make 33000 tagged references, more than 32767, and every label
    // search reads them all.
    for (int n = 1; n < 33000; ++n) tag->Copy();

    auto first = Polyline({0, 0, 50, 0});
    auto second = Polyline({50, 0, 80, 0});
    Convert({first, second});
    EXPECT_EQ(LabelOf(Node(second, pe::kEndNodeId)), "N-3");

    std::shared_ptr<acad::AcadLWPolyline> a, b;
    std::shared_ptr<acad::AcadBlockReference> node;
    const acad::Point3 at{20, 0, 0};
    // The split runs these six steps in this order. It puts a new node at (20, 0) on first, which
    // takes the next free node label, N-4.
    editing.CreateSplitEntities(*doc, *first, at, a, b, node);
    editing.AssignSplitXdata(*doc, *first, at, *a, *b, *node);
    editing.UpdateLibrariesAfterSplitting(*doc, *first);
    editing.UpdateCrossingsAfterSplitting(*doc, *first, *a, *b);
    editing.UpdateProfilesAfterSplitting(*doc, *first, *a, *b);
    editing.DeleteSplitPipe(*doc, *first);
    EXPECT_EQ(LabelOf(node), "N-4");

    std::string copied, changed;
    // b and its two nodes are copied and moved 30 up, and their ids are collected as "id;id;id;".
    // VerifyCopiedElements relabels the copies and names the pipe copy "New P-3".
    for (const auto& e : Entities{b, Node(b, pe::kStartNodeId), Node(b, pe::kEndNodeId)}) {
        auto copy = e->Copy();
        copy->Move({0, 0, 0}, {0, 30, 0});
        copied += fluvanet::IdText(*copy) + ";";
    }
    fluvanet::Events().VerifyCopiedElements(*doc, changed, copied);
    EXPECT_EQ(LabelOf(fluvanet::ObjectFromId(*doc, vb::Split(copied, ";")[0])), "New P-3");

    general.CreateNetworkDefintion(*doc, "Storm", "Gravity");
    auto storm = Polyline({0, 100, 50, 100});
    // Storm's labels are counted separately from Sewer's, so its first pipe is P-1.
    Convert({storm}, false, "Storm");
    EXPECT_EQ(LabelOf(storm), "P-1");
    Sound();
}

// ---- late-bound ----------------------------------------------------------------------------

TEST_F(Conversion, TheHostPicksAndConvertsLateBound) {
    auto pl = Polyline({0, 0, 10, 0});
    doc->Utility()->QueueSelection({pl});
    // Each method is called by name with Variant arguments, as the host calls them.
    auto server = std::make_shared<fluvanet::Editing>();
    Variant document{doc};
    Variant set = vb::CallByName(server, "GetEntitiesToConvert", com::CallType::Method, document);
    Variant existing{false}, name{"Sewer"}, type{"Gravity"};
    vb::CallByName(server, "CreateElementsInNetwork", com::CallType::Method, document, set, existing, name, type);
    EXPECT_EQ(LabelOf(pl), "P-1");
    Variant x{3.0}, y{4.0}, nodes{general.InitializeSelectionSet(*doc, "SetExistingNodes")};
    // P-1's conversion used N-1 and N-2, so the node made at (3, 4) becomes N-3 and the next pipe
    // label is P-2.
    Variant node = vb::CallByName(server, "CreateNewNode", com::CallType::Method, document, x, y, name, type, nodes);
    EXPECT_EQ(LabelOf(node.ObjectAs<acad::AcadBlockReference>()), "N-3");
    Variant elementType{"GravityPipe"};
    EXPECT_EQ(vb::CStr(vb::CallByName(server, "GetNextLabel", com::CallType::Method, document, name, elementType)),
              "P-2");
    Sound();
}

}  // namespace
