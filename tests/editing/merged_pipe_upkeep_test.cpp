// A merge carried through: the merged pipe's record and label, its end nodes, the library
// counts, crossings and profiles, and what goes with events off.

#include <functional>

#include "bench/drawing_digest.h"
#include "crossing/crossing_records.h"
#include "crossing/low_high.h"
#include "events/events.h"
#include "platform/host_driver.h"
#include "tests/annotation/label_drawing.h"
#include "tests/editing/merging.h"
#include "tests/support/profile_builder.h"

namespace {

using namespace merge_testing;
using fluvanet::ElementRecord;
using fluvanet::IdText;
using V = std::vector<double>;
namespace ce = fluvanet::crossing_entry;

class MergedPipe : public Merging {
protected:
    // PVC's count in the materials library, returned as text. The tests read it before and after a
    // merge: two pipes merged into one take it from "5" to "4", and three into one take it from
    // "4" to "2".
    std::string PvcCount() { return Count(library.GetMaterialsArray(*doc), "PVC"); }
    std::string SizeCount() { return Count(library.GetSizesArray(*doc, "Circular"), "200"); }
    // The keys at the front of a record entry's reference text, in stored order, so ElementsAre
    // checks both which pipes are listed and where each one sits.
    std::vector<std::string> Keys(const std::shared_ptr<acad::AcadObject>& object, int32_t entry) {
        return fluvanet::refs::LeadingKeys(RecordText(object, entry));
    }
    // The merge up to its record step, and that step's error; `drawn` runs once the merged
    // pipe is drawn.
    std::optional<ErrorCode> AssignFails(const Pipes& picked, const std::function<void()>& drawn = [] {}) {
        // The selection must be queued before GetPipesToMerge runs, because that step reads its
        // picks from the queue.
        doc->Utility()->QueueSelection({picked.begin(), picked.end()});
        set = Call("GetPipesToMerge");
        // CreateMergedPipe draws the pipe and fills chain, crossingLabels and crossingIds. The
        // record step below reads those members, so the two calls must run in this order.
        merged = Call("CreateMergedPipe", set, chain, crossingLabels, crossingIds);
        // The hook runs after the drawing step has succeeded and before the record step. A test
        // can use it to change the drawing between the two, for example by locking a layer.
        drawn();
        // Only the record step is wrapped. An error from selection or drawing propagates as an
        // exception instead of coming back as a code.
        return ErrorOf([&] {
            Call("AssignMergedXdata", merged, chain, crossingLabels, crossingIds, first, last, startLabel, endLabel,
                 elementType, network, lowHigh);
        });
    }
};

TEST_F(MergedPipe, TwoPipesBecomeTheFirstBetweenTheFreeEnds) {
    // N-1 -P-1-> N-2 -P-2-> N-3 -P-3-> N-4, and P-4 from N-1, renamed XP-1; a pipe of Cross over P-2.
    Pipes p = Convert({{0, 0, 10, 0}, {10, 0, 20, 0}, {20, 0, 30, 0}, {0, 0, 0, -10}});
    // A pipe in network Cross, drawn across P-2 at x = 15, so that P-2 carries a crossing
    // annotation into the merge.
    Convert({{15, -5, 15, 5}}, "Cross");
    com::SafeArray circular = library.GetSizesArray(*doc, "Circular"), box = library.GetSizesArray(*doc, "Box"),
                   materials = library.GetMaterialsArray(*doc);
    // The host's pipe dialog relabels P-4 as XP-1. N-1's start lists then hold XP-1 before the
    // merged pipe arrives.
    editing->UpdatePipeData(*doc, IdText(*p[3]), "XP-1", 0, 0, "PVC", "Circular - 200", 1, circular, box, materials,
                            *general.InitializeSelectionSet(*doc, "SetNodesForLowHigh"));
    // Inverts of 101 → 100.5 → 100. The merged record should keep only the outer two, 101 and 100.
    TestPipe{p[0], "P-1"}.SetInverts(101, 100.5);
    TestPipe{p[1], "P-2"}.SetInverts(100.5, 100);
    // The nodes and N-2's label are taken before the merge, because the merge erases N-2 and its
    // label.
    auto n1 = Referenced(p[0], pe::kStartNodeId), n2 = Referenced(p[0], pe::kEndNodeId);
    auto n3 = Referenced(p[1], pe::kEndNodeId), n2Label = Referenced(n2, ne::kLabelBlockId);
    // P-2's first crossing key resolves to the annotation, which must come to name the merged
    // pipe.
    auto annotation = fluvanet::ObjectFromId(*doc, Keys(p[1], pe::kCrossingIds).at(0));
    // Five converted pipes (four in Main, one in Cross) give a PVC count of "5".
    ASSERT_EQ(PvcCount(), "5");
    Sound();

    // The pipes are picked in reverse order. The result still takes P-1's label and runs from (0,
    // 0), so the chain follows the drawing, not the pick order.
    auto merged = Merge({p[1], p[0]});
    const std::string id = IdText(*merged);
    EXPECT_EQ(LabelOf(merged), "P-1");
    // The shared vertex at (10, 0) appears once in the merged polyline.
    EXPECT_EQ(merged->Coordinates(), (V{0, 0, 10, 0, 20, 0}));
    ElementRecord r = ElementRecord::Read(merged);
    // The merged record carries exactly the standard pipe code list.
    EXPECT_EQ(r.Codes(), fluvanet::PipeRecordCodes());
    EXPECT_EQ(r.Get(pe::kStartInvert), Variant(101.0));
    EXPECT_EQ(r.Get(pe::kEndInvert), Variant(100.0));
    EXPECT_EQ(r.Text(pe::kStartNodeLabel), Ref("N-1"));
    EXPECT_EQ(r.Text(pe::kEndNodeLabel), Ref("N-3"));
    // Both old pipes are erased, and so are the node between them and that node's label.
    EXPECT_TRUE(p[0]->Erased() && p[1]->Erased() && n2->Erased() && n2Label->Erased());
    // These are the record step's output arguments: the outer node labels, the element type and
    // the network name.
    EXPECT_EQ(vb::CStr(startLabel), Ref("N-1"));
    EXPECT_EQ(vb::CStr(endLabel), Ref("N-3"));
    EXPECT_EQ(vb::CStr(elementType), "GravityPipe");
    EXPECT_EQ(vb::CStr(network), "Main");
    // lowHigh is the "SetNodesForLowHigh" selection set. It holds only the two free-end nodes, N-1
    // then N-3, ready for classification.
    auto nodes = std::dynamic_pointer_cast<acad::AcadSelectionSet>(lowHigh.Object());
    EXPECT_EQ(nodes->Name(), "SetNodesForLowHigh");
    EXPECT_THAT(nodes->Members(), ElementsAre(n1, n3));

    // XP-1 keeps its place; the merged pipe comes last.
    EXPECT_EQ(RecordText(n1, ne::kStartPipeLabels), Ref("XP-1") + Ref("P-1"));
    EXPECT_THAT(Keys(n1, ne::kStartPipeIds), ElementsAre(IdText(*p[3]), id));
    // N-3 kept only P-2 on its end side, so the merged pipe replaces it and is the sole entry.
    EXPECT_EQ(RecordText(n3, ne::kEndPipeLabels), Ref("P-1"));
    EXPECT_THAT(Keys(n3, ne::kEndPipeIds), ElementsAre(id));

    // The crossing names the merged pipe under its label.
    EXPECT_THAT(Keys(merged, pe::kCrossingIds), ElementsAre(IdText(*annotation)));
    // Either pipe slot of the crossing record may name the merged pipe.
    EXPECT_TRUE(RecordText(annotation, ce::kPipe1Id) == Ref(id) || RecordText(annotation, ce::kPipe2Id) == Ref(id));
    // The combined label holds the network name directly followed by the new label, as "MainP-1".
    EXPECT_NE(RecordText(annotation, ce::kCombinedLabel).find("MainP-1"), std::string::npos);
    // One pipe fewer than before, so both library counts drop from 5 to 4.
    EXPECT_EQ(PvcCount(), "4");
    EXPECT_EQ(SizeCount(), "4");
}

TEST_F(MergedPipe, ThreePipesLeaveOneInEveryProfileAndCountTwoLess) {
    // N-1 -P-1-> N-2 -P-2-> N-3 <-P-3- N-4 -P-4-> N-5; the chain starts at P-4, against its drawing.
    Pipes p = Convert({{0, 0, 10, 0}, {10, 0, 20, 0}, {30, 0, 20, 0}, {30, 0, 40, 0}});
    std::vector<TestPipe> t;
    // Labels "P-1" to "P-4" follow the order of the coordinates.
    for (int i = 0; i < 4; ++i) t.push_back({p[static_cast<std::size_t>(i)], "P-" + std::to_string(i + 1)});
    // Traced along the chain from (40, 0) to (10, 0): P-4's end invert 99.2 becomes the merged
    // start, and P-2's start invert 99.8 becomes the merged end.
    t[1].SetInverts(99.8, 99.6);
    t[2].SetInverts(99.6, 99.4);
    t[3].SetInverts(100, 99.2);
    // n2 sits at (10, 0) and n5 at (40, 0). Both become end nodes of the merged pipe.
    auto n2 = Referenced(p[1], pe::kStartNodeId), n5 = Referenced(p[3], pe::kEndNodeId);
    AddProfileStyle(*doc, "Road");
    NetworkBuilder net(*doc, "Main");
    // L-1 runs over P-1, P-2 and P-3 with directions 0, 1, 0. L-2 runs over P-3 and P-4 with its
    // default directions.
    TestProfile l1 = AddTestProfile(*doc, net, "L-1", "Road", {t[0], t[1], t[2]}, {.directions = {"0", "1", "0"}});
    TestProfile l2 = AddTestProfile(*doc, net, "L-2", "Road", {t[2], t[3]});

    auto merged = Merge({p[1], p[2], p[3]});
    const std::string id = IdText(*merged);
    // The chain starts at P-4, so its label names the merged pipe.
    EXPECT_EQ(LabelOf(merged), "P-4");
    EXPECT_EQ(merged->Coordinates(), (V{40, 0, 30, 0, 20, 0, 10, 0}));
    EXPECT_EQ(ElementRecord::Read(merged).Get(pe::kStartInvert), Variant(99.2));
    EXPECT_EQ(ElementRecord::Read(merged).Get(pe::kEndInvert), Variant(99.8));
    // N-5 now starts the merged pipe and nothing ends there. N-2 keeps P-1 first on its end side
    // and takes the merged pipe after it.
    EXPECT_EQ(RecordText(n5, ne::kStartPipeLabels), Ref("P-4"));
    EXPECT_EQ(RecordText(n5, ne::kEndPipeLabels), "");
    EXPECT_EQ(RecordText(n2, ne::kEndPipeLabels), Ref("P-1") + Ref("P-4"));
    EXPECT_EQ(RecordText(n2, ne::kStartPipeLabels), "");

    // In place of the first old pipe each profile lists, running against it.
    EXPECT_EQ(RecordText(l1.block, 4), Ref("P-1") + Ref("P-4"));
    // L-1 keeps P-1 first and puts the merged pipe in the place of P-2, the first old pipe it
    // listed.
    EXPECT_THAT(Keys(l1.block, 5), ElementsAre(IdText(*p[0]), id));
    // Three directions shrink to two, one for P-1 and one for the merged pipe.
    EXPECT_EQ(RecordText(l1.block, 6), ";0;0");
    EXPECT_EQ(RecordText(l2.block, 4), Ref("P-4"));
    EXPECT_EQ(RecordText(l2.block, 6), ";0");
    // Entry 15 reads 1 in both profiles after the merge.
    for (const TestProfile& l : {l1, l2}) EXPECT_EQ(l.Record().Get(15), Variant(int16_t{1}));
    // The merged pipe lists L-2 before L-1.
    EXPECT_EQ(RecordText(merged, pe::kProfileLabels), Ref("L-2") + Ref("L-1"));
    // Three pipes become one, so both counts fall from 4 to 2.
    EXPECT_EQ(PvcCount(), "2");
    EXPECT_EQ(SizeCount(), "2");
}

TEST_F(MergedPipe, DeletionsRunWithEventsOffAndPutTheFlagBack) {
    // Three separate pairs at y = 0, x = 50 and y = 50, one pair for each scenario below.
    Pipes p = Convert(
        {{0, 0, 10, 0}, {10, 0, 20, 0}, {50, 0, 60, 0}, {60, 0, 70, 0}, {0, 50, 10, 50}, {10, 50, 20, 50}});
    // The observer records the events flag at every erasure, so the test can see the state in
    // force during each deletion.
    auto flags = std::make_shared<label_testing::FlagsAtErasure>(*doc);
    doc->SetEraseObserver(flags);
    Merge({p[0], p[1]});
    // More than four erasures happened, and every one of them saw the flag at 0.
    EXPECT_THAT(flags->flags, testing::AllOf(testing::SizeIs(testing::Gt(4u)), testing::Each(int16_t{0})));
    // After the merge the flag is back at 1, the value it had before.
    EXPECT_EQ(general.CheckEventsFlag(*doc), 1);

    // A label block already gone counts as deleted.
    general.TurnEventsOff(*doc);
    // P-4's label block is deleted beforehand. The deletion step must still go through and erase
    // P-4.
    acad::Cast<acad::AcadEntity>(Referenced(p[3], pe::kLabelBlockId))->Delete();
    Merge({p[2], p[3]});
    EXPECT_TRUE(p[3]->Erased());
    EXPECT_EQ(general.CheckEventsFlag(*doc), 0);
    doc->SetEraseObserver(nullptr);

    general.TurnEventsOn(*doc);
    // Both pipes of the third pair get the box size 1200 x 800, so the box library's count for
    // that size is involved in the deletion.
    for (std::size_t i : {4u, 5u}) TestPipe{p[i], LabelOf(p[i])}.SetSize("SectionShape_Box", 1200, 800);
    Prepare({p[4], p[5]});
    EXPECT_EQ(Count(library.GetSizesArray(*doc, "Box"), "1200 x 800"), "-1");
    const std::size_t before = EntityCount();
    const std::string label = RecordText(p[5], pe::kLabelBlockId);
    // P-6's label entry now points at its start node. Deletion must raise TypeMismatch, and the
    // entity count shows nothing was erased.
    SetRecordEntry(p[5], pe::kLabelBlockId, Variant(RecordText(p[5], pe::kStartNodeId)));
    EXPECT_EQ(ErrorOf([&] { Delete(); }), ErrorCode::TypeMismatch);
    EXPECT_EQ(EntityCount(), before);
    SetRecordEntry(p[5], pe::kLabelBlockId, Variant(label));
    // A locked annotation layer makes deletion raise OnLockedLayer. The events flag still comes
    // back to 1 after the failure.
    doc->Layers()->Item(Variant("Main - Annotation"))->SetLock(true);
    EXPECT_EQ(ErrorOf([&] { Delete(); }), ErrorCode::OnLockedLayer);
    EXPECT_EQ(general.CheckEventsFlag(*doc), 1);
    doc->Layers()->Item(Variant("Main - Annotation"))->SetLock(false);
    // Once the record is restored and the layer unlocked, the same deletion succeeds.
    Delete();
    Sound();

    // A locked label layer, where the merged pipe's label could not go in: nothing changes.
    Pipes q = Convert({{0, 100, 10, 100}, {10, 100, 20, 100}});
    // Each entity that has a record, printed as its values in drawing order. Two snapshots compare
    // equal only if no record changed, appeared or vanished.
    auto records = [&] {
        std::vector<std::string> all;
        for (const auto& e : doc->Database()->SpaceEntities())
            if (ElementRecord r = ElementRecord::Read(e); r.Exists()) all.push_back(testing::PrintToString(r.Values()));
        return all;
    };
    const auto unmerged = records();
    // Locked after the first step, which would have refused, the record step refuses too.
    EXPECT_EQ(AssignFails(q, [&] { doc->Layers()->Item(Variant("Main - Annotation"))->SetLock(true); }),
              ErrorCode::OnLockedLayer);
    // The failed record step leaves the drawn merged pipe without a record.
    EXPECT_FALSE(ElementRecord::Read(merged.ObjectAs<acad::AcadObject>()).Exists());
    EXPECT_EQ(records(), unmerged);
    Sound();
    doc->Layers()->Item(Variant("Main - Annotation"))->SetLock(false);

    // A pipe at the line's end whose [18] names its node fails its labels once the merged pipe
    // is in: the merged pipe goes out again and nothing else changed.
    Pipes r = Convert({{0, 200, 10, 200}, {10, 200, 20, 200}, {20, 200, 30, 200}});
    // The third pipe's label entry points at its start node. The merge of the other two meets that
    // node and raises once the merged pipe is in place.
    SetRecordEntry(r[2], pe::kLabelBlockId, Variant(RecordText(r[2], pe::kStartNodeId)));
    // The findings are taken with the damage present, so the comparison below shows the rollback
    // added no findings and removed none.
    const auto findings = NetworkFindings(*doc);
    const auto damaged = records();
    EXPECT_EQ(AssignFails({r[0], r[1]}), ErrorCode::TypeMismatch);
    EXPECT_FALSE(ElementRecord::Read(merged.ObjectAs<acad::AcadObject>()).Exists());
    EXPECT_EQ(records(), damaged);
    EXPECT_EQ(NetworkFindings(*doc), findings);
}

TEST_F(MergedPipe, PurgedLabelBlocksAreDefinedAgainBeforeASplitMergeOrRelabellingWrites) {
    Pipes p = Convert({{0, 0, 10, 0}, {10, 0, 20, 0}, {20, 0, 30, 0}});
    // The user erases every label and arrow, and purges their blocks.
    auto purge = [&] {
        std::vector<std::shared_ptr<acad::AcadEntity>> labels;
        for (const auto& e : doc->Database()->SpaceEntities())
            if (RecordText(e, 2) == "Annotation" || RecordText(e, 2) == "Arrow") labels.push_back(e);
        host::EventDriver(doc, std::make_shared<fluvanet::General>(), std::make_shared<fluvanet::Events>())
            .Erase(labels);
        for (const char* block : {"Fluvamap_GravityPipeAttribute", "Fluvamap_PressurePipeAttribute",
                                  "Fluvamap_GravityNodeAttribute", "Fluvamap_PressureNodeAttribute",
                                  "Fluvamap_DirectionArrow"})
            if (auto definition = doc->Database()->FindBlock(block)) definition->Delete();
    };
    // A pipe and a node keep their label reference in different entries, so entry 2 picks which
    // one to read. The element counts as labelled when that reference is non-empty.
    auto labelled = [&](const std::shared_ptr<acad::AcadObject>& element) {
        return !RecordText(element, RecordText(element, 2) == "GravityPipe" ? pe::kLabelBlockId : ne::kLabelBlockId)
                    .empty();
    };
    purge();
    ASSERT_FALSE(labelled(p[0]));
    fluvanet::ViewStyle vs;
    // Without a usable active view style a conversion, and the first drawing step of a split
    // or a merge, say so with nothing drawn.
    vs.UpdateMoSpaceXdataForViewStyle(*doc, "Gone", "1");
    // A fresh polyline in a "Picked" set gives the conversion step something to draw.
    auto line = doc->ModelSpace()->AddLightWeightPolyline({40, 0, 50, 0});
    auto drawn = general.InitializeSelectionSet(*doc, "Picked");
    drawn->AddItems({line});
    const std::string before = bench_support::DrawingText(*doc);
    std::shared_ptr<acad::AcadLWPolyline> half1, half2;
    std::shared_ptr<acad::AcadBlockReference> node;
    std::vector<std::shared_ptr<acad::AcadEntity>> sequence;
    std::string labels, ids;
    // Each first step must raise KeyNotFound with the view-style message. The drawing text is
    // compared after every step, so none of them may draw first and then fail.
    for (const std::function<void()>& firstStep : std::vector<std::function<void()>>{
             [&] { editing->CreateElementsInNetwork(*doc, *drawn, true, "Main", "Gravity"); },
             [&] { editing->CreateSplitEntities(*doc, *p[0], {5, 0, 0}, half1, half2, node); },
             [&] { editing->CreateMergedPipe(*doc, *Pick({p[1], p[2]}), sequence, labels, ids); }}) {
        try {
            firstStep();
            // Reached only when the step returned without raising.
            ADD_FAILURE() << "drawn without a view style";
        } catch (const com::Error& e) {
            EXPECT_EQ(e.Code(), ErrorCode::KeyNotFound);
            EXPECT_THAT(e.Description(), testing::HasSubstr("no usable active view style: the drawing holds no "
                                                            "view style \"Gone\""));
        }
        EXPECT_EQ(bench_support::DrawingText(*doc), before);
    }
    line->Delete();
    // The new line is removed and "Standard" restored before the split, so the split draws with a
    // usable style.
    vs.UpdateMoSpaceXdataForViewStyle(*doc, "Standard", "1");
    // The label layers, empty now, purged too: they are made again for the new labels.
    for (const char* layer : {"Main - Annotation", "Main - Arrow"}) doc->Layers()->Item(Variant(layer))->Delete();

    // This is the full split in the host's order: draw, records, libraries, crossings, profiles,
    // then delete the old pipe.
    editing->CreateSplitEntities(*doc, *p[0], {5, 0, 0}, half1, half2, node);
    editing->AssignSplitXdata(*doc, *p[0], {5, 0, 0}, *half1, *half2, *node);
    editing->UpdateLibrariesAfterSplitting(*doc, *p[0]);
    editing->UpdateCrossingsAfterSplitting(*doc, *p[0], *half1, *half2);
    editing->UpdateProfilesAfterSplitting(*doc, *p[0], *half1, *half2);
    editing->DeleteSplitPipe(*doc, *p[0]);
    EXPECT_TRUE(labelled(half1) && labelled(half2) && labelled(node));
    // The label lands on the layer that was just deleted, so that layer must be created again.
    EXPECT_EQ(acad::Cast<acad::AcadEntity>(Referenced(half1, pe::kLabelBlockId))->Layer(), "Main - Annotation");
    Sound();

    // The pressure definitions, which no label uses, stay purged, and those in use are not
    // built again.
    ASSERT_EQ(doc->Database()->FindBlock("Fluvamap_PressurePipeAttribute"), nullptr);
    // The first entity of the gravity pipe definition is compared by identity after the merge.
    // This shows the definition in use is reused and not rebuilt.
    const auto pipeLines = doc->Database()->FindBlock("Fluvamap_GravityPipeAttribute")->Item(0);
    EXPECT_TRUE(labelled(Merge({half1, half2})));
    EXPECT_EQ(doc->Database()->FindBlock("Fluvamap_GravityPipeAttribute")->Item(0), pipeLines);
    EXPECT_EQ(doc->Database()->FindBlock("Fluvamap_PressurePipeAttribute"), nullptr);

    purge();
    // Merging straight after a purge must redefine the blocks it needs.
    EXPECT_TRUE(labelled(Merge({p[1], p[2]})));
    purge();
    // Reapplying annotations to the whole network after a purge must label each element again.
    vs.ApplyAnnotationsToNetwork(*doc, "Main", vs.GetAnnotationFormatArray(vs.GetActiveViewStyleSettingsArray(*doc)),
                                 0);
    for (const auto& e : general.GetNetworkSet(*doc, "Main", 0)->Members())
        EXPECT_TRUE(vb::Left(RecordText(e, 1), 1) == ";" || labelled(e));  // a label or arrow, or labelled
    Sound();
}

TEST_F(MergedPipe, ALockedLayerAnywhereInTheSequenceStopsItsFirstDrawingStep) {
    // Each locked in turn: the host's whole merge goes through, or its first step refuses
    // with the drawing as it was; a lock met later would leave the merge half done.
    const std::vector<std::string> locked{"Main - Network", "Main - Annotation", "Main - Arrow",
                                          "Main - Low&High Points", "Crossing Point Annotation Lines",
                                          "Crossing Point Annotation Text", "0", "Drafting", "Profiles",
                                          "Cross - Network", "Cross Profiles", "Cross - Annotation", "Label Texts"};
    // The loop repeats the scenario once for each layer in the list.
    for (const std::string& layer : locked) {
        SCOPED_TRACE(layer);
        // A new drawing for each layer, so no lock or leftover entity carries over from the
        // previous layer.
        doc = NewProjectDrawing();
        AddActiveViewStyle(*doc, ViewStyleSettings({{32, "1"}}));  // arrows on pressure pipes
        // Main: N-1 -P-1-> N-2 -P-2-> N-3 -P-3-> N-4, every node marked; Cross over P-1 and P-3.
        std::vector<TestPipe> main =
            ConvertPolylines(*doc, "Main", "Pressure", {{0, 0, 10, 0}, {10, 0, 20, 0}, {20, 0, 30, 0}});
        // The Cross pipes at x = 5 and x = 25 cross P-1 and P-3, so the merge of P-1 and P-2
        // touches both crossing layers.
        std::vector<TestPipe> cross = ConvertPolylines(*doc, "Cross", "Gravity", {{5, -5, 5, 5}, {25, -5, 25, 5}});
        AddProfileStyle(*doc, "Road");
        const TestProfile l1 = AddTestProfile(*doc, NetworkBuilder(*doc, "Main", "Pressure"), "L-1", "Road",
                                              {main[1], main[2]});
        const TestProfile l2 = AddTestProfile(*doc, NetworkBuilder(*doc, "Cross"), "L-2", "Road", {cross[1]});
        // The profile blocks go onto their own layers, and the active layer becomes "Drafting", so
        // each of those layers can be locked in turn.
        l1.block->SetLayer(doc->Layers()->Add("Profiles")->Name());
        l2.block->SetLayer(doc->Layers()->Add("Cross Profiles")->Name());
        doc->SetActiveLayer(doc->Layers()->Add("Drafting"));
        // The user keeps the pipe labels' texts on a layer of their own.
        auto labelBlock = doc->Database()->FindBlock("Fluvamap_PressurePipeAttribute");
        // Every entity in the pressure pipe label definition is moved onto "Label Texts".
        for (int32_t i = 0; i < labelBlock->Count(); ++i) labelBlock->Item(i)->SetLayer(doc->Layers()->Add("Label Texts")->Name());
        Sound();
        // The lock comes after the network is built and checked, so only the merge meets it.
        doc->Layers()->Item(Variant(layer))->SetLock(true);
        const std::string before = bench_support::DrawingText(*doc);

        doc->Utility()->QueueSelection({main[0].polyline, main[1].polyline});
        auto picked = editing->GetPipesToMerge(*doc);
        ASSERT_EQ(picked->Count(), 2);
        std::vector<std::shared_ptr<acad::AcadEntity>> sequence;
        std::string labels, ids;
        std::shared_ptr<acad::AcadLWPolyline> pipe;
        // If the first step refuses, the error must be OnLockedLayer, its message must name the
        // layer, and the drawing must be unchanged. The test then moves on to the next layer.
        try {
            pipe = editing->CreateMergedPipe(*doc, *picked, sequence, labels, ids);
        } catch (const com::Error& e) {
            EXPECT_EQ(e.Code(), ErrorCode::OnLockedLayer);
            EXPECT_THAT(e.Description(), testing::HasSubstr(layer));
            EXPECT_EQ(bench_support::DrawingText(*doc), before);
            continue;
        }
        // step names the call in progress, so a failure in a later step reports which one raised.
        std::string step = "AssignMergedXdata";
        try {
            std::shared_ptr<acad::AcadEntity> firstPipe, lastPipe;
            std::string start, end, type, net;
            auto nodes = general.InitializeSelectionSet(*doc, "SetNodesForLowHigh");
            editing->AssignMergedXdata(*doc, *pipe, sequence, labels, ids, firstPipe, lastPipe, start, end, type, net,
                                       nodes);
            step = "UpdateLibrariesAfterMerging";
            editing->UpdateLibrariesAfterMerging(*doc, *firstPipe, int16_t{2});
            step = "UpdateCrossingsAfterMerging";
            editing->UpdateCrossingsAfterMerging(*doc, labels, ids, *pipe, *picked);
            step = "UpdateProfilesAfterMerging";
            editing->UpdateProfilesAfterMerging(*doc, *pipe, *picked);
            step = "DeleteOldMergedPipes";
            editing->DeleteOldMergedPipes(*doc, *picked, start, end);
            step = "the low/high classification";
            fluvanet::LowHigh lowHigh;
            // The low/high classification runs over the nodes that the record step collected in
            // the set.
            lowHigh.BuildLowHighPointsAfterImporting(*doc, lowHigh.GetInitialNodesOIDArrayForLowHigh(*doc, *nodes),
                                                     net);
        } catch (const com::Error& e) {
            ADD_FAILURE() << step << ": " << e.Description();
        }
        Sound();
    }
}

}  // namespace
