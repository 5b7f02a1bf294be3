// The test profiles are sound, and each rule the checker holds for profiles, their plan
// annotations and style points fires on a drawing broken for it.

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editing/pipe_node_records.h"
#include "profile/profile.h"
#include "tests/support/network_invariants.h"
#include "tests/support/profile_builder.h"
#include "tests/support/xdata.h"

namespace {

using com::Variant;
using testing::IsEmpty;
using namespace testing_support;
namespace pe = fluvanet::pipe_entry;

// Members initialise in declaration order, so doc must stay first and net, chain, styleId and
// profile must follow it, because each uses the ones before it; the profile covers only the first
// pipe, and WithPlan() gives it a plan object.
struct ProfileDrawing {
    std::shared_ptr<acad::AcadDocument> doc = NewProjectDrawing();
    NetworkBuilder net{*doc, "Main"};
    TestChain chain = net.AddChain({{0, 0}, {10, 0}, {20, 0}});
    std::string styleId = AddProfileStyle(*doc, "Road");
    TestProfile profile = AddTestProfile(*doc, net, "L-1", "Road", {chain.pipes[0]}, WithPlan());

    // std::stoi turns the stored style id text into an object id, so styleId must be numeric text
    // or the lookup throws.
    std::shared_ptr<acad::AcadObject> Style() const { return doc->ObjectIdToObject(std::stoi(styleId)); }
    std::string PlanId() const { return fluvanet::IdText(*profile.plan); }
};

struct Breakage {
    std::string name;
    // The returned id must start the expected finding, and fragment must appear somewhere in that
    // same finding.
    std::function<std::string(ProfileDrawing&)> apply;  // the id of the object to be reported
    std::string fragment;
};

TEST(ProfileFindings, EachRuleFiresOnADrawingBrokenForIt) {
    const std::vector<Breakage> breakages{
        {"flag code",
         [](ProfileDrawing& d) {
             fluvanet::ElementRecord r = d.profile.Record();
             // Only entry 15's code is changed: the original values are written back with the
             // edited codes, so the type code is the only fault.
             std::vector<int16_t> codes = r.Codes();
             codes[15] = 1000;
             d.profile.block->SetXData(Codes(codes), r.ValuesVariant());
             return d.profile.Id();
         },
         "[15] has code 1000, 1070 expected"},
        {"direction", [](ProfileDrawing& d) { SetRecordEntry(d.profile.block, 6, Variant(";2")); return d.profile.Id(); },
         "neither 0 nor 1"},
        {"pipe forgets the profile",
         [](ProfileDrawing& d) {
             // Both the labels and the ids are blanked, so the profile still lists the first pipe
             // but that pipe no longer points back to it.
             SetRecordEntry(d.chain.pipes[0].polyline, pe::kProfileLabels, Variant(""));
             SetRecordEntry(d.chain.pipes[0].polyline, pe::kProfileIds, Variant(""));
             return d.profile.Id();
         },
         "does not name the profile back"},
        {"pipe names an unlisting profile",
         [](ProfileDrawing& d) {
             // The second pipe points to the profile while the profile lists only the first pipe,
             // so the finding is reported against the profile.
             SetRecordEntry(d.chain.pipes[1].polyline, pe::kProfileLabels, Variant(";RelatedToL-1"));
             SetRecordEntry(d.chain.pipes[1].polyline, pe::kProfileIds, Variant(";RelatedTo" + d.profile.Id()));
             return d.profile.Id();
         },
         "does not list pipe \"P-2\""},
        {"style is a pipe",
         [](ProfileDrawing& d) {
             // Entry 8 is set to a pipe's id, so it refers to an object of the wrong type.
             SetRecordEntry(d.profile.block, 8, Variant(";RelatedTo" + d.chain.pipes[0].Id()));
             return d.profile.Id();
         },
         "not a \"ProfileStylePoint\""},
        {"plan names another profile",
         [](ProfileDrawing& d) {
             // Here the broken object is the plan, so the expected id is the plan's id rather than
             // the profile's.
             SetRecordEntry(d.profile.plan, 4, Variant(";RelatedTo" + d.styleId));
             return d.PlanId();
         },
         "not a \"Profile\""},
        {"block shared with another profile",
         [](ProfileDrawing& d) {
             // The copy gets a new entry 1 and becomes a second record, while the finding names
             // the shared block against the original profile's id.
             SetRecordEntry(d.profile.block->Copy(), 1, Variant("Profile;Main_L;1"));
             return d.profile.Id();
         },
         "shares block \"Fluvamap_Profile_Main_L-1\""},
        {"style networks short", [](ProfileDrawing& d) { SetRecordEntry(d.Style(), 20, Variant("")); return d.styleId; },
         "1 names, 1 profiles, 0 networks"},
        {"style unlisted",
         [](ProfileDrawing& d) {
             // Blanking entry 10 of model space drops the style from the project's listing.
             SetRecordEntry(d.doc->ModelSpace(), 10, Variant(""));
             return d.styleId;
         },
         "not listed once in project entry 10"},
        {"style visible",
         [](ProfileDrawing& d) {
             // The style point only passes the checker while it is invisible.
             acad::Cast<acad::AcadPoint>(d.Style())->SetVisible(true);
             return d.styleId;
         },
         "not an invisible point"},
    };
    // Each breakage gets a fresh drawing, so faults never pile up across cases.
    for (const Breakage& b : breakages) {
        SCOPED_TRACE(b.name);
        ProfileDrawing d;
        // The drawing is shown to be clean before the change, so any finding that follows comes
        // from that breakage alone.
        ASSERT_THAT(NetworkFindings(*d.doc), IsEmpty());
        std::string id = b.apply(d);
        // The trailing space keeps an id such as "12" from matching a finding for "123".
        EXPECT_THAT(NetworkFindings(*d.doc),
                    testing::Contains(testing::AllOf(testing::StartsWith(id + " "), testing::HasSubstr(b.fragment))));
    }
}

TEST(ProfileStyleValues, OverriddenEntriesReplaceTheirDefaultsOnly) {
    std::vector<std::string> plain = ProfileStyleValues("Road");
    std::vector<std::string> split = ProfileStyleValues("Road", {{6, "1;100"}, {18, "9;Stations;2;0;0;20;1"}});
    EXPECT_EQ(split[6], "1;100");
    EXPECT_EQ(split[18], "9;Stations;2;0;0;20;1");
    // Putting the two defaults back must give exactly the plain vector, which shows that no other
    // entry changed.
    split[6] = plain[6];
    split[18] = plain[18];
    EXPECT_EQ(split, plain);
    // There is no entry 21, so overriding it throws instead of being ignored.
    EXPECT_THROW(ProfileStyleValues("Road", {{21, ""}}), std::out_of_range);

    auto doc = NewProjectDrawing();
    AddProfileStyle(*doc, "Split", {{6, "1;100"}});
    // After a round trip through the drawing, the stored settings match the generated values, and
    // the overridden style still passes the checker.
    Variant stored = fluvanet::Profile().GetProfileStyleSettings(*doc, "Split");
    EXPECT_EQ(stored.Array().ToStrings(), ProfileStyleValues("Split", {{6, "1;100"}}));
    EXPECT_THAT(NetworkFindings(*doc), IsEmpty());
}

}  // namespace
