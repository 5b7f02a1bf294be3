// Erasures driven through the host on a converted drawing: what a node, a pipe, a crossing, a
// label or an arrow takes with it, what it leaves to the others, and what the survivors keep;
// and the locked layers that what the user erases, moves or copies meets.

#include "annotation/view_style.h"
#include "bench/drawing_digest.h"
#include "profile/profile_records.h"
#include "tests/crossing/crossing_drawing.h"
#include "tests/events/cascade_drawing.h"
#include "tests/support/error_code.h"

#include <optional>

namespace {

using namespace cascade_testing;
using com::ErrorCode;
using com::Variant;
using fluvanet::IdText;
using host::ReferenceKeys;
using testing::Contains;
using testing::Not;
namespace pf = fluvanet::profile_entry;

// One reference item. Lists are runs of these, so Ref("a") + Ref("b") gives
// ";RelatedToa;RelatedTob".
std::string Ref(const std::string& key) { return ";RelatedTo" + key; }
// Drops the trailing ';' and then splits, so "x;y;" becomes {"x", "y"}.
std::vector<std::string> Items(const std::string& list) { return vb::Split(list.substr(0, list.size() - 1), ";"); }
// Callers pass only entities that are block references.
acad::AcadBlockReference& Block(const std::shared_ptr<acad::AcadEntity>& e) {
    return *acad::Cast<acad::AcadBlockReference>(e);
}

TEST(EraseCascade, ANodeTakesItsPipesAndAllTheyCarryAndEveryNodeIsClassifiedOnce) {
    CascadeDrawing d;
    // C is the node whose erasure is traced. Its pipes, their annotations and its own label and
    // marker make up the queue.
    auto c = d.C();
    // Per pipe at the node, starts then ends: label, arrow, each crossing's leader and the
    // crossing, the pipe; then the node's label and marker. Nodes in the order met, once.
    std::string queue, nodes;
    std::vector<std::shared_ptr<acad::AcadEntity>> farNodes;
    // Start pipes are visited before end pipes, matching the order in which the cascade queues
    // them.
    for (int32_t side : {ne::kStartPipeIds, ne::kEndPipeIds})
        for (const std::string& id : ReferenceKeys(RecordText(c, side))) {
            auto pipe = fluvanet::ObjectFromId(*d.doc, id);
            queue += d.Key(pipe, pe::kLabelBlockId) + ";" + d.Key(pipe, pe::kArrowId) + ";";
            // Each pipe here is expected to name one crossing. The item count below depends on
            // this.
            std::string crossing = d.Key(pipe, pe::kCrossingIds);
            queue += d.Key(fluvanet::ObjectFromId(*d.doc, crossing), 15) + ";" + crossing + ";" + id + ";";
            for (int32_t end : {pe::kStartNodeId, pe::kEndNodeId}) {
                // Every pipe end is added once, in the order met. C itself appears through its
                // first pipe.
                if (nodes.find(d.Key(pipe, end) + ";") == std::string::npos) nodes += d.Key(pipe, end) + ";";
                // The other end of each pipe should lose its pipe references once C's pipes go.
                if (d.Key(pipe, end) != IdText(*c)) farNodes.push_back(d.Named(pipe, end));
            }
        }
    queue += d.Key(c, ne::kLabelBlockId) + ";" + d.Key(c, ne::kLowHighId) + ";";
    ASSERT_THAT(Items(queue), Not(Contains("")));
    // 17 = 3 pipes × 5 items (label, arrow, entry-15 object, crossing, pipe) + C's label and
    // marker.
    ASSERT_EQ(Items(queue).size(), 17u);
    ASSERT_EQ(d.Usage(), "8/8");

    host::EventDriver::EraseLists lists = d.host.Erase({c});
    EXPECT_EQ(lists.toBeErased, queue);
    EXPECT_EQ(lists.nodesForLowHigh, nodes);
    for (const auto& far : farNodes)
        EXPECT_EQ(RecordText(far, ne::kStartPipeIds) + RecordText(far, ne::kEndPipeIds), "");
    EXPECT_EQ(d.Usage(), "5/5");
    d.Sound();
}

TEST(EraseCascade, ANodeAndItsPipeTogetherCountOnceAndWhatIsQueuedOrErasedIsLeftAlone) {
    for (bool nodeFirst : {true, false}) {
        CascadeDrawing d;
        auto node = d.A(), c = d.C();
        std::shared_ptr<acad::AcadEntity> pipe = d.P(0).polyline;
        // Both orders must give the same result: the pipe goes once, and C keeps only P(1) among
        // its start pipes.
        d.host.Erase(nodeFirst ? std::vector{node, pipe} : std::vector{pipe, node});
        EXPECT_EQ(d.Usage(), "7/7") << nodeFirst;
        EXPECT_EQ(RecordText(c, ne::kStartPipeIds), Ref(d.P(1).Id()));
        d.Sound();
    }

    // Reported again once queued, the pipe and the node change nothing.
    CascadeDrawing d;
    auto a = d.A();
    std::string erased, queued, nodes;
    d.events->NodeWillBeErased(*d.doc, Block(a), erased, queued, nodes);
    // The host adds the node itself to the queue after the call. This mimics it so later reports
    // see A as queued.
    queued += IdText(*a) + ";";
    const std::vector<std::string> before = d.Records();
    const std::string lists = erased + "|" + queued + "|" + nodes;
    // P(0) is already queued by A's cascade and A is queued, so neither call may write or queue
    // anything.
    d.events->PipeWillBeErased(*d.doc, *d.P(0).polyline, erased, queued, nodes);
    d.events->NodeWillBeErased(*d.doc, Block(a), erased, queued, nodes);
    EXPECT_EQ(d.Records(), before);
    EXPECT_EQ(erased + "|" + queued + "|" + nodes, lists);

    // Late-bound, a long queue that holds the pipe, then the same queue with the pipe's
    // identifier replaced by another of its length: the second is read as given, as an
    // object that never saw the first reads it.
    {
        CascadeDrawing f, fresh;
        const std::string pipeId = f.P(0).Id();
        std::string holding;
        // 1000 items with the pipe's id at position 500, so a long queue must be searched in full.
        for (int i = 0; i < 1000; ++i) holding += (i == 500 ? pipeId : std::to_string(1000000000 + i)) + ";";
        std::string other = holding;
        // The search includes both ';' so it matches a whole item, and +1 skips the leading one.
        // The replacement keeps the length, so only the content differs.
        other.replace(other.find(";" + pipeId + ";") + 1, pipeId.size(), std::string(pipeId.size(), '7'));
        auto call = [](CascadeDrawing& on, const std::string& queue) {
            Variant none(""), queued(queue), nodes("");
            vb::CallByName(on.events, "PipeWillBeErased", com::CallType::Method, on.doc, on.P(0).polyline, none,
                           queued, nodes);
            // The call only appends; the given queue must survive as its prefix.
            EXPECT_EQ(vb::CStr(queued).substr(0, queue.size()), queue);
            return vb::CStr(queued).substr(queue.size()) + "|" + vb::CStr(nodes);
        };
        // The pipe is found in the long queue, so nothing is added.
        EXPECT_EQ(call(f, holding), "|");
        const std::string expected = call(fresh, other);
        EXPECT_NE(expected, "|");
        // f has already seen holding, yet on other it must act exactly as a fresh object does.
        EXPECT_EQ(call(f, other), expected);
        EXPECT_TRUE(f.Records() == fresh.Records());
        EXPECT_EQ(f.Usage(), fresh.Usage());
        // The host's part: what was queued goes, and the pipe.
        for (CascadeDrawing* done : {&f, &fresh}) {
            // Deletes what the call queued and then the pipe, as the host would, so that Sound
            // checks a finished erasure.
            for (const std::string& id : Items(expected.substr(0, expected.find('|'))))
                acad::Cast<acad::AcadEntity>(fluvanet::ObjectFromId(*done->doc, id))->Delete();
            done->P(0).polyline->Delete();
            done->Sound();
        }
    }

    // Two drawings built alike share one object: the first loses 601 pipes, the second a
    // selection that differs in one pipe of the same identifier length, then a node of that
    // pipe, which takes it along.
    {
        constexpr int kPipes = 603;
        struct Chain {
            Chain() {
                AddActiveViewStyle(*doc, ViewStyleSettings());
                NetworkBuilder net(*doc, "Sewer");
                // 604 nodes N-0..N-603 joined by 603 pipes P-0..P-602, pipe i running from node i
                // to node i+1.
                for (int i = 0; i <= kPipes; ++i) nodes.push_back(net.AddNode(10.0 * i, 0, "N-" + std::to_string(i)));
                for (int i = 0; i < kPipes; ++i)
                    pipes.push_back(net.AddPipe(nodes[i], nodes[i + 1], "P-" + std::to_string(i), {}));
            }
            std::shared_ptr<acad::AcadDocument> doc = NewProjectDrawing();
            std::vector<TestNode> nodes;
            std::vector<TestPipe> pipes;
        };
        // A single Events and General pair serves both drivers, so any state carried between
        // documents would show.
        auto events = std::make_shared<fluvanet::Events>();
        auto general = std::make_shared<fluvanet::General>();
        Chain first, second;
        int swapped = 300;
        while (first.pipes[swapped].Id().size() != first.pipes[601].Id().size()) ++swapped;
        ASSERT_LT(swapped, 550);
        std::vector<std::shared_ptr<acad::AcadEntity>> gone, selection;
        for (int i = 0; i <= 600; ++i) {
            gone.push_back(first.pipes[i].polyline);
            selection.push_back(second.pipes[i == swapped ? 601 : i].polyline);
        }
        // Node swapped ends pipes swapped-1 and swapped. Only pipe swapped is missing from the
        // selection.
        selection.push_back(second.nodes[swapped].block);
        host::EventDriver(first.doc, general, events).Erase(gone);
        const std::string usage = CascadeDrawing::Count(fluvanet::Library().GetMaterialsArray(*second.doc), "PVC");
        host::EventDriver(second.doc, general, events).Erase(selection);
        EXPECT_TRUE(second.pipes[swapped].polyline->Erased());
        // The selection's 601 pipes plus pipe swapped, taken by the node, make 602 fewer PVC uses.
        EXPECT_EQ(vb::CLng(Variant(usage)) -
                      vb::CLng(Variant(CascadeDrawing::Count(fluvanet::Library().GetMaterialsArray(*second.doc), "PVC"))),
                  602);
        for (const auto& doc : {first.doc, second.doc})
            EXPECT_THAT(NetworkFindings(*doc), testing::IsEmpty());
    }

    // An end node erased already is not written; one still queued is.
    CascadeDrawing e;
    auto c = e.C(), b = e.Named(e.P(1).polyline, pe::kEndNodeId);
    const std::string cRecord = e.RecordOf(c);
    // C is already erased and B is still queued when P(1), which ends at B, is reported.
    std::string erasedC = IdText(*c) + ";", queuedB = IdText(*b) + ";", none;
    e.events->PipeWillBeErased(*e.doc, *e.P(1).polyline, erasedC, queuedB, none);
    EXPECT_EQ(e.RecordOf(c), cRecord);
    // B is still queued, so its end-pipe list is written, but C's record is not.
    EXPECT_EQ(RecordText(b, ne::kEndPipeIds), "");
    // Both end nodes go into the node list, C first.
    EXPECT_EQ(none, IdText(*c) + ";" + IdText(*b) + ";");
}

TEST(EraseCascade, AProfileLosesItsPipesFromTheErasedOneOnAndGoesWhenNoneIsLeft) {
    CascadeDrawing d;
    TestProfileOptions turns;
    // One direction per Sewer pipe, five in all.
    turns.directions = {"1", "0", "1", "0", "1"};
    TestProfile p = AddTestProfile(*d.doc, NetworkBuilder(*d.doc, "Sewer"), "L-2", "Road", d.sewer, turns);
    // Erasing S(2) cuts the profile from S(2) on, which leaves only S(0) and S(1).
    d.host.Erase({d.S(2).polyline});
    EXPECT_EQ(RecordText(p.block, 4) + RecordText(p.block, 5) + RecordText(p.block, 6),
              Ref(d.S(0).label) + Ref(d.S(1).label) + Ref(d.S(0).Id()) + Ref(d.S(1).Id()) + ";1;0");
    EXPECT_EQ(p.Record().Number(pf::kNeedsUpdate), 1);
    EXPECT_EQ(RecordText(d.S(1).polyline, pe::kProfileIds), Ref(d.profile.Id()) + Ref(p.Id()));
    // S(3) and S(4) follow the erased pipe and lose their profile labels.
    for (int i : {3, 4}) EXPECT_EQ(RecordText(d.S(i).polyline, pe::kProfileLabels), "") << i;
    d.Sound();

    // The first pipe: the profile is queued, its plan annotation deleted at once.
    const std::string planId = IdText(*d.profile.plan);
    // S(0) is the first pipe, so nothing is left in either profile and both go.
    host::EventDriver::EraseLists lists = d.host.Erase({d.S(0).polyline});
    EXPECT_TRUE(d.profile.block->Erased() && d.profile.plan->Erased() && p.block->Erased());
    EXPECT_THAT(Items(lists.toBeErased), Contains(d.profile.Id()));
    // The plan annotation is deleted directly rather than queued.
    EXPECT_THAT(Items(lists.toBeErased), Not(Contains(planId)));
    EXPECT_EQ(RecordText(d.S(1).polyline, pe::kProfileIds), "");
    // The style point no longer lists any profile.
    EXPECT_EQ(fluvanet::FindProfileStylePoint(*d.doc, "Road")->Text(fluvanet::style_entry::kProfileIds), "");
    d.Sound();
}

TEST(EraseCascade, ACrossingWritesNoPipeOnItsWayOutAndFlagsOnlyTheProfilesOfPipesThatStay) {
    struct Case {
        const char* name;
        bool bothQueued, mainErased, mainGone;
    };
    for (const Case& k : {Case{"both queued", true, false, false}, Case{"main erased", false, true, false},
                          Case{"main gone", false, true, true}}) {
        CascadeDrawing d;
        TestProfile mainProfile =
            AddTestProfile(*d.doc, NetworkBuilder(*d.doc, "Main", "Pressure"), "M-1", "Road", {d.P(0)});
        auto crossing = d.Crossing(0);
        const std::string sewerRefs = RecordText(d.S(2).polyline, pe::kCrossingIds);
        const std::string mainRefs = RecordText(d.P(0).polyline, pe::kCrossingIds);
        // The three cases: both pipes still queued; Main's pipe reported as erased; and Main's
        // pipe erased and also deleted from the drawing.
        std::string erased = k.mainErased ? d.P(0).Id() + ";" : "";
        std::string queued = k.bothQueued ? d.S(2).Id() + ";" + d.P(0).Id() + ";" : "";
        // The only addition to the queue is the crossing's entry-15 object.
        const std::string expectedQueue = queued + d.Key(crossing, 15) + ";";
        if (k.mainGone) d.P(0).polyline->Delete();
        d.events->CrossingAnnoWillBeErased(*d.doc, Block(crossing), erased, queued);
        EXPECT_EQ(queued, expectedQueue) << k.name;
        // Sewer's pipe keeps its crossing references only when it is queued itself. Otherwise they
        // are cleared.
        EXPECT_EQ(RecordText(d.S(2).polyline, pe::kCrossingIds), k.bothQueued ? sewerRefs : "") << k.name;
        EXPECT_EQ(RecordText(d.S(2).polyline, pe::kCrossingLabels).empty(), !k.bothQueued) << k.name;
        if (!k.mainGone) {
            // Main's pipe is never written. It is skipped when the pipe no longer exists.
            EXPECT_EQ(RecordText(d.P(0).polyline, pe::kCrossingIds), mainRefs) << k.name;
        }
        EXPECT_EQ(d.profile.Record().Number(pf::kNeedsUpdate), 1) << k.name;
        // Main's profile is flagged only in the both-queued case. Once Main's pipe is erased or
        // gone, its profile is left as it was.
        EXPECT_EQ(mainProfile.Record().Number(pf::kNeedsUpdate), k.bothQueued ? 1 : 0) << k.name;
    }
}

TEST(EraseCascade, OfTwoCrossingsOfOnePairUnderOneLabelTheOtherStaysListedWithItsLabel) {
    for (bool firstListed : {true, false}) {
        CascadeDrawing d;
        auto crossing = d.Crossing(0);
        // A second crossing of the same two pipes sharing the first one's label.
        auto twin = crossing_testing::DrawTwinCrossing(*d.doc, crossing, 0, 10);
        const std::string label = vb::Split(RecordText(crossing, 1), ";").at(2);
        // Each run erases one of the pair and keeps the other, so both orders of listing are
        // covered.
        auto [erased, kept] = firstListed ? std::pair{crossing, acad::Cast<acad::AcadEntity>(twin)}
                                          : std::pair{acad::Cast<acad::AcadEntity>(twin), crossing};
        d.host.Erase({erased});
        for (const TestPipe& p : {d.P(0), d.S(2)}) {
            // Both pipes end up naming only the kept crossing, still under the shared label.
            EXPECT_EQ(RecordText(p.polyline, pe::kCrossingIds), Ref(IdText(*kept))) << firstListed;
            EXPECT_EQ(RecordText(p.polyline, pe::kCrossingLabels), Ref(label)) << firstListed;
        }
        d.Sound();
    }
}

TEST(EraseCascade, AnOwnerForgetsOnlyTheLabelOrArrowThatItStillNames) {
    CascadeDrawing d;
    auto pipe = d.P(0).polyline;
    auto oldLabel = d.Named(pipe, pe::kLabelBlockId), oldArrow = d.Named(pipe, pe::kArrowId);
    // New label and arrow blocks replace the old ones in the pipe's record.
    fluvanet::ViewStyle().InsertAnnotationsForNewEntity(*d.doc, *pipe, 0);  // the old ones are orphans now
    auto links = [&](const std::shared_ptr<acad::AcadObject>& o, std::initializer_list<int32_t> entries) {
        std::string text;
        for (int32_t k : entries) text += RecordText(o, k) + "|";
        return text;
    };
    // Snapshot of the pipe's entries 16–19 once the new blocks are linked.
    const std::string relinked = links(pipe, {16, 17, 18, 19});
    d.host.Erase({oldLabel, oldArrow});
    // The erased blocks are no longer named, so the pipe's links stay as they were.
    EXPECT_EQ(links(pipe, {16, 17, 18, 19}), relinked);
    d.Sound();

    auto node = d.A();
    d.host.Erase({d.Named(node, ne::kLabelBlockId), d.Named(pipe, pe::kArrowId)});
    // The node's label and the pipe's current arrow are named by their owners, so both clear their
    // label and id entries.
    EXPECT_EQ(links(node, {ne::kLabelBlockLabel, ne::kLabelBlockId}) + links(pipe, {pe::kArrowLabel, pe::kArrowId}),
              "||||");
    // The pipe's label is not among those erased, so its link remains.
    EXPECT_NE(RecordText(pipe, pe::kLabelBlockId), "");
    d.Sound();

    // An owner that is neither a pipe nor, for a label, a node.
    std::string erased;
    auto label = d.Named(pipe, pe::kLabelBlockId), arrow = d.Named(d.P(1).polyline, pe::kArrowId);
    // Entry 4 of each block is pointed at an owner of the wrong kind: the label at C's marker, the
    // arrow at a node.
    SetRecordEntry(label, 4, Variant(Ref(d.Key(d.C(), ne::kLowHighId))));
    SetRecordEntry(arrow, 4, Variant(Ref(IdText(*node))));
    // Both calls refuse with TypeMismatch.
    EXPECT_EQ(ErrorOf([&] { d.events->AnnotationWillBeErased(*d.doc, Block(label), erased); }),
              ErrorCode::TypeMismatch);
    EXPECT_EQ(ErrorOf([&] { d.events->ArrowWillBeErased(*d.doc, Block(arrow), erased); }), ErrorCode::TypeMismatch);
}

// Refreshing the labels of the nodes that stay needs the active style. Without it an erasure
// is refused before anything changes, the user's and one reported from inside another
// program's deletion alike, a lock on the labels' layer or not.
TEST(EraseCascade, WithoutAUsableViewStyleAnErasureIsRefusedWithNothingChanged) {
    for (const char* way : {"a node", "two pipes", "a deletion"}) {
        SCOPED_TRACE(way);
        CascadeDrawing d;
        fluvanet::ViewStyle().UpdateMoSpaceXdataForViewStyle(*d.doc, "Gone", "11");
        // The lock makes sure the refusal comes before any write that would meet it.
        d.doc->Layers()->Item(Variant("Main - Annotation"))->SetLock(true);
        // Text of the whole drawing, so that any change at all shows.
        const std::string before = bench_support::DrawingText(*d.doc);
        std::optional<com::Error> failure;
        try {
            if (std::string(way) == "a node") {
                d.host.Erase({d.C()});
            } else if (std::string(way) == "two pipes") {
                d.host.Erase({d.P(0).polyline, d.P(1).polyline});
            } else {
                // The third way deletes the pipe directly and has the deletion reported, as it
                // would be from another program.
                d.host.SetReportLibraryDeletions(true);
                d.P(0).polyline->Delete();
            }
        } catch (const com::Error& e) {
            failure = e;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Code(), ErrorCode::KeyNotFound);
        EXPECT_THAT(failure->Description(), testing::HasSubstr("\"Gone\""));
        EXPECT_TRUE(bench_support::DrawingText(*d.doc) == before);
        d.Sound();
    }

    // A style whose node lines the labels of the nodes that stay cannot hold: refused alike.
    CascadeDrawing d;
    // A style that asks for more node lines than the remaining nodes' label blocks hold.
    AddActiveViewStyle(*d.doc, ViewStyleSettings({{32, "1"}, {38, "1;;;2;0"}}, "Ground"));
    const std::string before = bench_support::DrawingText(*d.doc);
    // Erasing a pipe fails with SubscriptOutOfRange before any write.
    EXPECT_EQ(ErrorOf([&] { d.host.Erase({d.P(0).polyline}); }), ErrorCode::SubscriptOutOfRange);
    EXPECT_TRUE(bench_support::DrawingText(*d.doc) == before);
}

// A copy made while the host forwarded no events carries its source's record: it names the
// source's nodes, pipes, labels, crossings and leaders, and nothing names it.
TEST(EraseCascade, ACopyThatNothingNamesTakesNothingWithItAndChangesNoCount) {
    for (const char* kind : {"node", "pipe", "crossing", "profile"}) {
        CascadeDrawing d;
        const std::string k = kind;
        std::shared_ptr<acad::AcadEntity> source = k == "node"       ? d.C()
                                                   : k == "pipe"     ? d.P(0).polyline
                                                   : k == "crossing" ? d.Crossing(0)
                                                                     : d.profile.block;
        const std::vector<std::string> records = d.Records();
        const std::string usage = d.Usage();
        // Copying with events off leaves the copy carrying its source's record.
        d.general->TurnEventsOff(*d.doc);
        auto copy = d.host.Copy({source}, {0, 0, 0}, {0, 100, 0}).copies.at(0);
        d.general->TurnEventsOn(*d.doc);
        // The copy names others, but none of them names it back, so erasing it queues nothing and
        // changes no record or count.
        EXPECT_EQ(d.host.Erase({copy}).toBeErased, "") << kind;
        EXPECT_EQ(d.Records(), records) << kind;
        EXPECT_EQ(d.Usage(), usage) << kind;
        d.Sound();
    }
}

// A selection never picks what lies on a locked layer; the upkeep of what the user did
// writes through every lock and leaves it as it was.
TEST(EraseCascade, WhatTheUserErasesMovesOrCopiesPassesOverLockedLayersAndItsUpkeepWritesThroughThem) {
    // Work plus every layer of a fresh drawing. Each run locks exactly one of them.
    std::vector<std::string> names{"Work"};
    {
        CascadeDrawing d;
        // Scoped so the drawing used only to read names is discarded.
        for (int32_t i = 0; i < d.doc->Layers()->Count(); ++i)
            names.push_back(d.doc->Layers()->Item(Variant(i))->Name());
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CascadeDrawing d;
        // Work is added and made active, so copies and new objects land on an unlocked layer
        // unless Work is the locked one.
        d.doc->SetActiveLayer(d.doc->Layers()->Add("Work"));
        d.doc->Layers()->Item(Variant(name))->SetLock(true);
        auto sound = [&] {
            std::string locked;
            for (int32_t i = 0; i < d.doc->Layers()->Count(); ++i)
                if (auto layer = d.doc->Layers()->Item(Variant(i)); layer->Lock()) locked += layer->Name() + ";";
            // After each step, the layer locked at the start must be the only locked layer.
            EXPECT_EQ(locked, name + ";");
            d.Sound();
        };
        auto c = d.C();
        // C can be selected only when its own layer is not the locked one.
        const bool picked = !acad::SameSymbolName(c->Layer(), name);
        d.host.Move({c}, {0, 0, 0}, {1, 1, 0});
        // The move of (1, 1) reaches C only when it was picked, so its x is 1 or 0.
        EXPECT_EQ(Block(c).InsertionPoint()[0], picked ? 1 : 0);
        sound();
        d.host.Copy({d.P(0).polyline, c, d.A()}, {0, 0, 0}, {0, 100, 0});
        sound();
        // Labels, an arrow and a crossing, so their owners' upkeep has to write across whichever
        // layer is locked.
        d.host.Erase({d.Named(d.S(0).polyline, pe::kLabelBlockId), d.Named(d.S(1).polyline, pe::kArrowId),
                      d.Named(d.P(0).polyline, pe::kLabelBlockId), d.Crossing(2)});
        sound();
        d.host.Erase({d.P(1).polyline});
        sound();
        d.host.Erase({c});
        // C is erased only when its layer was not locked.
        EXPECT_EQ(c->Erased(), picked);
        sound();
    }
}

TEST(EraseCascade, WhatIsGoneIsPassedOverAndAWrongReferenceRefusesBeforeAnyWrite) {
    CascadeDrawing d;
    auto crossing = d.Crossing(0);
    // With events off, the crossing and its entry-15 object are deleted while both pipes still
    // name the crossing.
    d.general->TurnEventsOff(*d.doc);
    d.Named(crossing, 15)->Delete();
    crossing->Delete();
    d.general->TurnEventsOn(*d.doc);
    // Gives P(1) a box size so the size table's count for it can be read after the erasure.
    d.P(1).SetSize("SectionShape_Box", 1200, 800);
    host::EventDriver::EraseLists lists = d.host.Erase({d.S(2).polyline, d.P(0).polyline, d.P(1).polyline});
    // The crossing no longer exists, so it is passed over instead of queued.
    EXPECT_THAT(Items(lists.toBeErased), Not(Contains(IdText(*crossing))));
    EXPECT_EQ(d.Count(d.library.GetSizesArray(*d.doc, "Box"), "1200 x 800"), "-1");
    EXPECT_EQ(d.Usage(), "5/6");
    d.Sound();

    // Points P(2)'s arrow entry at its start node, a reference of the wrong kind.
    SetRecordEntry(d.P(2).polyline, pe::kArrowId, Variant(RecordText(d.P(2).polyline, pe::kStartNodeId)));
    const std::vector<std::string> records = d.Records();
    std::string erased, queued, nodes;
    EXPECT_EQ(ErrorOf([&] { d.events->PipeWillBeErased(*d.doc, *d.P(2).polyline, erased, queued, nodes); }),
              ErrorCode::TypeMismatch);
    // The refusal comes before any write: the records and all three lists are left unchanged.
    EXPECT_EQ(d.Records(), records);
    EXPECT_EQ(erased + queued + nodes, "");
}

}  // namespace
