// Copies of pipes and nodes becoming elements of their own, copies of anything else going,
// networks that copies bring along, and free labels.

#include "annotation/view_style.h"
#include "tests/events/event_drawing.h"
#include "tests/support/erase_watch.h"
#include "tests/support/error_code.h"

#include <optional>

namespace {

using namespace testing_support;
namespace pe = fluvanet::pipe_entry;
namespace ne = fluvanet::node_entry;

// Fixture over EventDrawing whose helpers make copies by hand rather than through host.Copy, so a
// test chooses when VerifyCopiedElements runs and with which lists.
class Copies : public EventDrawing {
protected:
    // Copies moved up by dy, as one operation of the host leaves them, and verified.
    Entities CopyOf(const Entities& entities, double dy, bool verify = true) {
        // One copy per entity, in input order, so copies[i] is always the copy of entities[i].
        Entities copies;
        // changed starts empty and is passed by reference. ids collects each copy's identifier
        // followed by ';', so three copies give "a;b;c;".
        std::string ids, changed;
        for (const auto& e : entities) {
            copies.push_back(e->Copy());
            // Moving from the origin to (0, dy, 0) shifts each copy along y only, keeping it clear
            // of its source and of copies made with another dy.
            copies.back()->Move({0, 0, 0}, {0, dy, 0});
            ids += Id(copies.back()) + ";";
        }
        // With verify false the caller must run VerifyCopiedElements itself, for instance to
        // interleave two batches or to lock a layer first.
        if (verify) events->VerifyCopiedElements(*doc, changed, ids);
        return copies;
    }
    // The order is pipe, start node, end node. The tests index the copies [0], [1], [2] by it.
    Entities WithNodes(const TestPipe& p) {
        return {p.polyline, NodeOf(p, pe::kStartNodeId), NodeOf(p, pe::kEndNodeId)};
    }
    // Reads an entry of the model space record, which holds the project-wide lists the tests
    // compare.
    std::string Project(int32_t entry) { return RecordText(doc->ModelSpace(), entry); }
};

// Main's three are picked before Sewer's, so c[0..2] are Main's copies and c[3..5] are Sewer's.
// c[1] is the copy of Main's start node, and c[4] is the copy of Sewer's start node.
TEST_F(Copies, APipeCopiedWithItsNodesIsANewElementOfItsOwn) {
    // Sewer's elements stay; Main's P-4 gains the copy's crossing. Main's P-2 comes first:
    // each network's markers come from its own nodes.
    AddTestProfile(*doc, NetworkBuilder(*doc, "Sewer"), "L-1", "Road", {sewer[2]});
    // Snapshot of the Sewer set's records, taken to show that copying writes nothing into the
    // source elements.
    const Entities source = general->GetNetworkSet(*doc, "Sewer", 0)->Members();
    const std::vector<std::string> before = Records(source);
    Entities picked = WithNodes(main[1]);
    for (const auto& e : WithNodes(sewer[2])) picked.push_back(e);
    const Entities c = host.Copy(picked, {0, 0, 0}, {0, 50, 0}).copies;
    EXPECT_EQ(LabelOf(Linked(c[1], ne::kLowHighId)), "New N-2LowHigh");
    EXPECT_EQ(RecordText(c[3], pe::kCombinedLabel), "Pipe;Sewer;New P-3");
    EXPECT_EQ(RecordText(c[3], pe::kStartNodeLabel) + RecordText(c[3], pe::kStartNodeId),
              fluvanet::refs::Reference("New N-3") + fluvanet::refs::Reference(Id(c[4])));
    // Exactly one crossing is found for the moved copy of the Sewer pipe.
    EXPECT_EQ(Crossings({acad::Cast<acad::AcadLWPolyline>(c[3]), ""}).size(), 1u);
    EXPECT_EQ(Records(source), before);
    EXPECT_EQ(Usage(), "9/9");
    Sound();

    // The host's changed pipes lose the copies.
    Entities again = CopyOf(WithNodes(sewer[2]), 100, false);
    // changed mixes a real pipe with two copies. Verification must strip the copies and keep
    // sewer[0].
    std::string changed = sewer[0].Id() + ";" + Id(again[0]) + ";" + Id(again[2]) + ";";
    events->VerifyCopiedElements(*doc, changed, Id(again[0]) + ";" + Id(again[1]) + ";" + Id(again[2]) + ";");
    EXPECT_EQ(changed, sewer[0].Id() + ";");
    // "New P-3" already belongs to the first copy, so this one takes another "New " prefix.
    EXPECT_EQ(LabelOf(again[0]), "New New P-3");
    Sound();
}

TEST_F(Copies, APipeWithoutBothNodesGoesWithTheEventsOff) {
    const Entities source = general->GetNetworkSet(*doc, "Sewer", 0)->Members();
    const std::vector<std::string> before = Records(source);
    // Reported to a host that sees the library's erasures, the copy would pass for its source.
    host.SetReportLibraryDeletions(true);
    // Only the end node goes with the pipe. A pipe copy lacking either node is not made into an
    // element.
    const Entities c = host.Copy({sewer[2].polyline, NodeOf(sewer[2], pe::kEndNodeId)}, {0, 0, 0}, {0, 50, 0}).copies;
    host.SetReportLibraryDeletions(false);
    // The incomplete copy is erased. With library deletions reported, that erasure still reaches
    // no deletion event, and the events are on again afterwards.
    EXPECT_TRUE(c[0]->Erased());
    EXPECT_THAT(host.ReportedDeletions(), testing::IsEmpty());
    EXPECT_TRUE(host.EventsOn());
    EXPECT_EQ(Usage(), "7/7");
    EXPECT_EQ(Records(source), before);
    Sound();
}

TEST_F(Copies, ACopyThatCannotBeLabelledStaysLinkedAndTheOthersAreStillLabelled) {
    // Main's copies come first and cannot take labels on its locked label layer.
    Entities picked = WithNodes(main[1]);
    for (const auto& e : WithNodes(sewer[2])) picked.push_back(e);
    // Copies are made unverified so the lock can be set between copying and verifying.
    const Entities c = CopyOf(picked, 50, false);
    std::string ids, changed;
    for (const auto& e : c) ids += Id(e) + ";";
    doc->Layers()->Item(com::Variant("Main - Annotation"))->SetLock(true);
    // The error is caught into an optional so the checks after the throw still run.
    std::optional<com::Error> failure;
    try {
        events->VerifyCopiedElements(*doc, changed, ids);
    } catch (const com::Error& e) {
        failure = e;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Code(), com::ErrorCode::OnLockedLayer);
    // The message lists every copy that missed its label block, in the order verified.
    EXPECT_THAT(failure->Description(), testing::EndsWith("could not be labelled: New P-2, New N-2, New N-3"));
    // Each copy still receives its new name even though its label block could not be drawn.
    EXPECT_EQ(LabelOf(c[0]) + "|" + LabelOf(c[1]) + "|" + LabelOf(c[2]), "New P-2|New N-2|New N-3");
    EXPECT_EQ(RecordText(c[0], pe::kLabelBlockId) + RecordText(c[1], ne::kLabelBlockId), "");
    // Links between copies are written despite the failure.
    EXPECT_EQ(Linked(c[0], pe::kEndNodeId), c[2]);
    // c[3] is a pipe and uses the pipe entry; c[4] and c[5] are nodes. Sewer's label layer is
    // unlocked, so all three get label blocks.
    for (const auto& e : {c[3], c[4], c[5]}) EXPECT_TRUE(Linked(e, e == c[3] ? pe::kLabelBlockId : ne::kLabelBlockId));
    // The crossings come after the last copy all the same.
    EXPECT_EQ(Crossings({acad::Cast<acad::AcadLWPolyline>(c[3]), ""}).size(), 1u);
    Sound();
}

TEST_F(Copies, WithoutAUsableViewStyleCopiesAreMadeWholeAndLeftUnlabelledAndTheStyleIsNamed) {
    // Points the drawing at a view style named "Gone", so the lookup fails with KeyNotFound.
    fluvanet::ViewStyle().UpdateMoSpaceXdataForViewStyle(*doc, "Gone", "11");
    const Entities source = general->GetNetworkSet(*doc, "Sewer", 0)->Members();
    const std::vector<std::string> before = Records(source);
    // Counts entities before the copy. The test relies on All() listing the new copies after the
    // existing ones.
    const std::size_t had = All().size();
    std::optional<com::Error> failure;
    try {
        host.Copy(WithNodes(sewer[2]), {0, 0, 0}, {0, 50, 0});
    } catch (const com::Error& e) {
        failure = e;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Code(), com::ErrorCode::KeyNotFound);
    EXPECT_THAT(failure->Description(), testing::HasSubstr("\"Gone\""));
    const Entities all = All();
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(had);
    // The first three new entities are taken as the copies, in pipe, start node, end node order.
    const Entities c(first, first + 3);
    EXPECT_EQ(LabelOf(c[0]) + "|" + LabelOf(c[1]) + "|" + LabelOf(c[2]), "New P-3|New N-3|New N-4");
    EXPECT_EQ(Linked(c[0], pe::kStartNodeId), c[1]);
    // The end node's end-pipe list names the copied pipe, so the links are complete although
    // labelling failed.
    EXPECT_EQ(RecordText(c[2], ne::kEndPipeIds), fluvanet::refs::Reference(Id(c[0])));
    EXPECT_EQ(RecordText(c[0], pe::kLabelBlockId) + RecordText(c[1], ne::kLabelBlockId), "");
    EXPECT_EQ(Crossings({acad::Cast<acad::AcadLWPolyline>(c[0]), ""}).size(), 1u);
    EXPECT_EQ(Records(source), before);
    EXPECT_EQ(Usage(), "8/8");
    Sound();
}

TEST_F(Copies, AnythingButPipesAndNodesGoesAndAnUntaggedLineStays) {
    // The profile is built with its plan so that its plan annotation can be picked too.
    TestProfile profile = AddTestProfile(*doc, NetworkBuilder(*doc, "Sewer"), "L-1", "Road", {sewer[0]}, WithPlan());
    auto annotation = acad::Cast<acad::AcadEntity>(fluvanet::ObjectFromId(*doc, Crossings(sewer[0]).at(0)));
    auto line = doc->ModelSpace()->AddLine({0, 0, 0}, {5, 5, 0});
    const std::vector<std::string> before = Records(All());
    // Records each erasure in the drawing while the copy runs. The observer is cleared before the
    // checks, so the later Delete is not recorded.
    auto watch = WatchErasures(*doc);
    const Entities picked{Linked(sewer[0].polyline, pe::kLabelBlockId),
                          Linked(sewer[0].polyline, pe::kArrowId),
                          annotation,
                          Linked(annotation, 15),
                          Linked(NodeOf(main[0], pe::kStartNodeId), ne::kLowHighId),
                          profile.block,
                          profile.plan,
                          line};
    // Eight objects are picked. Only the last, the untagged line, is not one of the annotations or
    // profile objects.
    const Entities c = host.Copy(picked, {0, 0, 0}, {0, 300, 0}).copies;
    doc->SetEraseObserver(nullptr);
    // Seven recorded erasures, one for each picked object besides the line, and each flag is 0.
    EXPECT_EQ(watch->flags, std::vector<int16_t>(7, 0));
    EXPECT_TRUE(host.EventsOn());
    EXPECT_FALSE(c.back()->Erased());
    // Deleting the surviving line copy should return every record to its earlier text.
    c.back()->Delete();
    EXPECT_EQ(Records(All()), before);
    Sound();
}

TEST_F(Copies, EachCopyTakesAFreeLabelAndTheNodesWhereItsEndsLie) {
    // Two copies of P-3 with its nodes in one operation, interleaved.
    const Entities a = CopyOf(WithNodes(sewer[2]), 50, false), b = CopyOf(WithNodes(sewer[2]), 100, false);
    std::string changed, ids;
    // Order a pipe, b pipe, a start, b start, a end, b end. Labels are handed out in this order,
    // so a[0] gets "New P-3" and b[0] gets "New New P-3".
    for (const auto& e : {a[0], b[0], a[1], b[1], a[2], b[2]}) ids += Id(e) + ";";
    events->VerifyCopiedElements(*doc, changed, ids);
    EXPECT_EQ(LabelOf(a[0]) + "|" + LabelOf(b[0]) + "|" + LabelOf(b[2]), "New P-3|New New P-3|New New N-4");
    Sound();

    // P-3 and New P-3 together: each against what exists and what the other took.
    const Entities c = CopyOf({sewer[2].polyline, a[0], a[1], a[2], NodeOf(sewer[2], pe::kStartNodeId),
                               NodeOf(sewer[2], pe::kEndNodeId)},
                              140);
    // P-3's copy skips the three labels already taken, ending at three "New " prefixes. The copy
    // of New P-3 must also avoid that result, so it reaches four.
    EXPECT_EQ(LabelOf(c[0]) + "|" + LabelOf(c[1]), "New New New P-3|New New New New P-3");
    EXPECT_EQ(Usage(), "11/11");
    Sound();
}

TEST_F(Copies, CopiesOfAnUnknownNetworkBringItAlong) {
    // As pasted from elsewhere: a network the project does not define, without its label
    // and arrow layers.
    TestChain chain = NetworkBuilder(*doc, "Imported", "Pressure").AddChain({{0, 80}, {20, 80}, {40, 80}});
    // With its definition removed, the chain stands for pasted elements of a network the project
    // does not know.
    general->DeleteNetworkDefintion(*doc, "Imported");
    std::string changed;
    // The originals themselves are passed as copies, so verification has to add the network back.
    events->VerifyCopiedElements(*doc, changed, chain.pipes[0].Id() + ";" + chain.pipes[1].Id() + ";" +
                                                    chain.nodes[0].Id() + ";" + chain.nodes[1].Id() + ";" +
                                                    chain.nodes[2].Id() + ";");
    // The project's name and type lists now end with Imported and its Pressure type.
    EXPECT_EQ(Project(3) + Project(4), "Sewer;Main;Imported;Gravity;Pressure;Pressure;");
    EXPECT_EQ(vb::Split(Project(1), ";").at(1), "111");
    EXPECT_THAT(Project(8), testing::EndsWith(";Imported;Sewer;Imported;Main"));
    EXPECT_EQ(Project(9), "Main;");
    // ErrorOf returning false shows the arrow layer now exists, since Item no longer fails.
    EXPECT_FALSE(ErrorOf([&] { doc->Layers()->Item(com::Variant("Imported - Arrow")); }));
    // P-2 and N-3 are free in the new network, so the copies keep their labels without a prefix.
    EXPECT_EQ(LabelOf(chain.pipes[1].polyline) + LabelOf(chain.nodes[2].block), "P-2N-3");
    EXPECT_NE(RecordText(chain.nodes[2].block, ne::kLowHighId), "");
    Sound();
}

TEST_F(Copies, LabelBlocksThatCannotShowTheLinesAreRebuiltBeforeTheFirstChange) {
    // The active style now shows a second line on pressure nodes; their label block holds one.
    const Entities c = CopyOf(WithNodes(main[1]), 50, false);
    const std::string ids = Id(c[0]) + ";" + Id(c[1]) + ";" + Id(c[2]) + ";";
    // The new style keeps the extra node line but names a text style that does not exist.
    AddActiveViewStyle(*doc, ViewStyleSettings({{3, "Missing"}, {38, "1;;;2;0"}}, "Broken"));
    const auto nodeBlock = doc->Database()->FindBlock("Fluvamap_PressureNodeAttribute");
    // Attribute count of the pressure-node label block, used to prove the block is not rebuilt
    // when verification fails.
    const int32_t held = nodeBlock->Count();
    std::string changed;
    // Its text style is not there either: no block is touched, and the copies are made whole
    // all the same, without labels, before the failure is raised.
    EXPECT_EQ(ErrorOf([&] { events->VerifyCopiedElements(*doc, changed, ids); }), com::ErrorCode::KeyNotFound);
    EXPECT_EQ(nodeBlock->Count(), held);
    // The copies are named but have no label block id, because the failure comes after they are
    // made whole.
    EXPECT_EQ(LabelOf(c[0]) + "|" + LabelOf(c[2]) + "|" + RecordText(c[2], ne::kLabelBlockId), "New P-2|New N-3|");
    Sound();

    // The same extra node line without the broken text style. This time verification must rebuild
    // the block to show both lines.
    AddActiveViewStyle(*doc, ViewStyleSettings({{38, "1;;;2;0"}}, "Two"));
    const Entities two = CopyOf(WithNodes(main[1]), 100);
    auto label = acad::Cast<acad::AcadBlockReference>(Linked(two[2], ne::kLabelBlockId));
    ASSERT_EQ(label->GetAttributes().size(), 2u);
    // The first attribute carries the node's label.
    EXPECT_EQ(label->GetAttributes()[0]->TextString(), LabelOf(two[2]));
    Sound();
}

TEST_F(Copies, NetworkDefinitionsAndFinalLabels) {
    const std::vector project{doc->ModelSpace()};
    const std::vector<std::string> before = Records(project);
    const int32_t layers = doc->Layers()->Count();
    // Sewer is already defined, and the call returns true.
    EXPECT_TRUE(events->CheckAndAddNetworkDefinition(*doc, "Sewer", "Pressure"));
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"", "Gravity"}, {"a;b", "Gravity"}, {"a,b", "Pressure"}, {"Storm", "gravity"}})
        EXPECT_EQ(ErrorOf([&] { events->CheckAndAddNetworkDefinition(*doc, name, type); }),
                  com::ErrorCode::InvalidProcedureCall);
    // Refused definitions leave the project record untouched.
    EXPECT_EQ(Records(project), before);
    // Late-bound, adding the new Storm network returns false and appends Storm to the name list.
    EXPECT_FALSE(vb::CBool(
        vb::CallByName(events, "CheckAndAddNetworkDefinition", com::CallType::Method, doc, "Storm", "Pressure")));
    EXPECT_EQ(Project(3) + Project(9), "Sewer;Main;Storm;Main;");
    // Adding a definition creates no layers.
    EXPECT_EQ(doc->Layers()->Count(), layers);

    // The last element is a spare; case counts.
    for (const auto& [taken, label] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"P-7", "New P-7", ""}, "New New P-7"}, {{"P-7"}, "P-7"}, {{"p-7", ""}, "P-7"}})
        EXPECT_EQ(vb::CStr(vb::CallByName(events, "GetFinalLabel", com::CallType::Method, "P-7",
                                          com::Variant(com::SafeArray::FromStrings(taken)))),
                  label);
    // The host's list keeps 16-bit indices.
    std::vector<std::string> taken(32767, "P-8");
    // 32767 elements: index 0 blocks P-7, and the spare at the end is ignored.
    taken.front() = "P-7";
    EXPECT_EQ(events->GetFinalLabel("P-7", taken), "New P-7");
    // A 32768th element goes past what a 16-bit signed count can hold (32767), and the call raises
    // Overflow.
    taken.emplace_back();
    EXPECT_EQ(ErrorOf([&] { events->GetFinalLabel("P-7", taken); }), com::ErrorCode::Overflow);
}

}  // namespace
