// Setting up a profile part: layers, datum, band label column, text widths, frame and grid.

#include "tests/profile/profile_drawing.h"

namespace {

using namespace profile_testing;

using Frame = ProfileDrawing;

// CreateProfileLayers gives an existing profile layer its colour index back (30 becomes 6) but
// leaves its lock as it was, so a user's recolouring is undone each time while a lock is kept.
TEST_F(Frame, LayersGetTheirColourOnEveryDraw) {
    Layer("Profile - Pipe")->SetTrueColor(std::make_shared<acad::AcadAcCmColor>(30));
    Layer("Profile - Pipe")->SetLock(true);
    profile.CreateProfileLayers(*doc);
    EXPECT_EQ(Layer("Profile - Pipe")->TrueColor()->ColorIndex(), 6);
    EXPECT_TRUE(Layer("Profile - Pipe")->Lock());
    std::vector<std::string> layers;
    for (int32_t i = 0; i < doc->Layers()->Count(); ++i) {
        auto layer = doc->Layers()->Item(Variant(i));
        // rfind with position 0 is a starts-with test: only layers whose names begin with "Profile
        // - " are collected.
        if (layer->Name().rfind("Profile - ", 0) == 0)
            layers.push_back(layer->Name() + " " + std::to_string(layer->TrueColor()->ColorIndex()));
    }
    // The expected list checks each layer's colour index and also the order in which the layer
    // collection returns them.
    EXPECT_THAT(layers, ElementsAre("Profile - Label 4", "Profile - Data 2", "Profile - Dimension 1",
                                    "Profile - Frame 4", "Profile - Ground 3", "Profile - Pipe 6",
                                    "Profile - Manhole 4", "Profile - Grid 9", "Profile - Plan Title 4",
                                    "Profile - Plan Stations 3"));
}

TEST_F(Frame, DatumLiesWholeUnitsBelowTheLowestSump) {
    // With no sumps the call still returns a number instead of raising; the metric and US results
    // differ by the same 4 units as in the cases with sumps.
    EXPECT_EQ(profile.GetDatumElevation(true, 0, "", "Metric"), 999999998);
    EXPECT_EQ(profile.GetDatumElevation(true, 0, "", "US"), 999999994);
    // The lowest sump, 100.52, is floored to 100; then 2 units are taken off for Metric (98) and 6
    // for US (94).
    EXPECT_EQ(profile.GetDatumElevation(true, 0, ";101.37;100.52", "Metric"), 98);
    EXPECT_EQ(profile.GetDatumElevation(true, 0, ";101.37;100.52", "US"), 94);
    // A sump already on a whole unit still loses the full margin: 102.0 gives 100, not 102.
    EXPECT_EQ(profile.GetDatumElevation(true, 0, ";102.0", "Metric"), 100);
    // With false as the first argument, the given elevation 45.25 is returned unchanged and the
    // sump list is not read.
    EXPECT_EQ(profile.GetDatumElevation(false, 45.25, "", "Metric"), 45.25);
}

TEST_F(Frame, TextWidthUsesTheNamedStyleOrElseTheActiveOne) {
    doc->TextStyles()->Add("Wide")->SetWidth(2);
    // The count is kept so the end of the test can show that each probe text, even one from a
    // failing call, is taken out of model space.
    const int32_t before = doc->ModelSpace()->Count();
    EXPECT_EQ(profile.GetTextLengthOnDrawing(*doc, "ABC", "Standard", 2), 6);
    // A style with width factor 2 doubles the length: "ABC" at height 2 measures 6 in Standard and
    // 12 in Wide.
    EXPECT_EQ(profile.GetTextLengthOnDrawing(*doc, "ABC", "Wide", 2), 12);
    doc->SetActiveTextStyle(doc->TextStyles()->Item(Variant("Wide")));
    // An unknown style name falls back to the active style, which is Wide here, so the length is
    // again 12.
    EXPECT_EQ(profile.GetTextLengthOnDrawing(*doc, "ABC", "Missing", 2), 12);
    EXPECT_EQ(profile.GetTextLengthOnDrawing(*doc, "ABC", "standard", 2), 12);  // names compare exactly
    // A locked active layer is unlocked for the probe and locked again.
    doc->ActiveLayer()->SetLock(true);
    EXPECT_EQ(profile.GetTextLengthOnDrawing(*doc, "ABC", "Standard", 1), 3);
    EXPECT_TRUE(doc->ActiveLayer()->Lock());
    // A height of 0 raises InvalidInput, and the active layer is still locked after the failure.
    EXPECT_EQ(ErrorOf([&] { profile.GetTextLengthOnDrawing(*doc, "ABC", "Standard", 0); }), ErrorCode::InvalidInput);
    EXPECT_TRUE(doc->ActiveLayer()->Lock());
    EXPECT_EQ(doc->ModelSpace()->Count(), before);
}

TEST_F(Frame, BandLabelColumnMeasuresTheBandsThatAreOn) {
    // The widest labels on, "Material" and "Stations", are 8 heights of 2.5; "Coordinates" is off.
    EXPECT_EQ(profile.GetBandLabelsPartLength(*doc, Settings()), 5 + 20);
    std::map<int, std::string> off;
    for (int band = 10; band <= 19; ++band) off[band] = "999;A much longer label";
    // With every band from 10 to 19 given this first field, none is measured, even with a longer
    // label, and only the 5 remains.
    EXPECT_EQ(profile.GetBandLabelsPartLength(*doc, Settings(off)), 5);
    // Turning band 19 on makes "Coordinates" the widest label: 11 letters at height 2.5 give 27.5.
    // The missing text style does not raise.
    EXPECT_EQ(profile.GetBandLabelsPartLength(*doc, Settings({{5, "Missing;1;2.5;5"}, {19, "10;Coordinates"}})),
              5 + 27.5);
    // A height field that is not a number raises TypeMismatch; a text setting with only three
    // fields, or an empty band entry, raises SubscriptOutOfRange.
    EXPECT_EQ(ErrorOf([&] { profile.GetBandLabelsPartLength(*doc, Settings({{5, "Standard;1;x;5"}})); }),
              ErrorCode::TypeMismatch);
    EXPECT_EQ(ErrorOf([&] { profile.GetBandLabelsPartLength(*doc, Settings({{5, "Standard;1;2.5"}})); }),
              ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { profile.GetBandLabelsPartLength(*doc, Settings({{12, ""}})); }),
              ErrorCode::SubscriptOutOfRange);
}

TEST_F(Frame, PlotAreaReachesTheRoundedHighestGround) {
    std::vector<std::string> record(22);
    record[2] = ";20;30.5";
    record[13] = ";0;101;20;103;50.5;102";
    auto size = profile.DrawPlotAreaFrame(*block, ref, record, Settings(), 100, 10);
    // The height comes from the highest ground, 103: (103 − 100 + 3.75) × 10 = 67.5.
    EXPECT_THAT(size, Near({100.5, (3.75 + 3) * 10}));
    ASSERT_EQ(Drawn<acad::AcadLWPolyline>("Profile - Frame").size(), 1u);
    // The frame is a closed rectangle with corners at x 75 and 175.5 and at y 50 and 117.5, the
    // same width and height that are returned.
    EXPECT_THAT(Polylines()[0], Near({75, 50, 75, 117.5, 175.5, 117.5, 175.5, 50}));
    EXPECT_TRUE(Drawn<acad::AcadLWPolyline>()[0]->Closed());

    record[13] = ";0;101;50.5;103.2";
    // A highest ground of 103.2 is rounded up to 104: (104 − 100 + 3.75) × 10 = 77.5.
    EXPECT_THAT(profile.DrawPlotAreaFrame(*block, ref, record, Settings(), 100, 10), Near({100.5, 77.5}));
    EXPECT_EQ(ErrorOf([&] { profile.DrawPlotAreaFrame(*block, ref, record, Settings(), 100, 0); }),
              ErrorCode::DivisionByZero);
    EXPECT_EQ(ErrorOf([&] { profile.DrawPlotAreaFrame(*block, ref, record, Settings(), 100, -10); }),
              ErrorCode::InvalidProcedureCall);
    // Only the two successful calls added a frame; the calls that raised drew nothing.
    EXPECT_EQ(block->Count(), 2);
    // Through the late-bound table, the record as the parts builder hands it over.
    Variant frame = vb::CallByName(std::make_shared<fluvanet::Profile>(), "DrawPlotAreaFrame", com::CallType::Method, block,
                                   Variant(com::SafeArray::FromDoubles(ref)),
                                   Variant(com::SafeArray::FromStrings(record)), Settings(), 100.0, 10.0);
    // The call by name returns the same size as the direct call, as a variant array of doubles.
    EXPECT_THAT(frame.Array().ToDoubles(), Near({100.5, 77.5}));
}

// Draw wraps DrawProfileGrid with the defaults named in its comment; each test changes only the
// argument under test.
class Grid : public ProfileDrawing {
protected:
    // Labels height 2.5, exaggeration 10, datum 100; the part's length L - 50.
    void Draw(const std::string& levels, const std::string& stations, double start = 0, double length = 150,
              double height = 97.5, const std::string& text = "Standard;1;2.5;5", double v = 10) {
        profile.DrawProfileGrid(*doc, *block, ref, levels, stations, "9;Stations;2;0;2;20;0", text, length, height,
                                v, 100, start);
    }
};

TEST_F(Grid, LevelLinesWithLabelsAndTicksOnBothSides) {
    Draw("1;1;1;1", "0;0;20");
    std::vector<std::vector<double>> lines = Lines("Profile - Grid");
    ASSERT_EQ(lines.size(), 6u);
    // With exaggeration 10, each level line stands 10 drawing units above the last, starting at y
    // 60 and running across the whole part from x 75 to 225.
    for (int i = 1; i <= 6; ++i) EXPECT_THAT(lines[i - 1], Near({75, 50.0 + 10 * i, 225, 50.0 + 10 * i}));
    std::vector<std::string> texts = Texts("Profile - Label");
    ASSERT_EQ(texts.size(), 12u);
    // The left labels use alignment 11 and the right ones alignment 9. Both stand 3.75, which is
    // 1.5 label heights, off the frame; each is matched by a tick 2.5 long outside the frame.
    EXPECT_EQ(texts[0], "101.0 (71.25, 60) 11 Profile - Label");
    EXPECT_EQ(texts[6], "101.0 (228.75, 60) 9 Profile - Label");
    EXPECT_EQ(texts[11], "106.0 (228.75, 110) 9 Profile - Label");
    lines = Lines("Profile - Frame");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_THAT(lines[0], Near({72.5, 60, 75, 60}));
    EXPECT_THAT(lines[6], Near({227.5, 60, 225, 60}));
    // The active layer is the same after drawing as before.
    EXPECT_EQ(doc->ActiveLayer()->Name(), "0");

    block->Delete();
    block = doc->Blocks()->Add({0, 0, 0}, "Other");
    Draw("1;0;0;2", "0;0;20");
    EXPECT_EQ(Lines().size(), 3u);
    // With exaggeration 1 and a datum of 99.87654, the first line is 1 unit above the datum at y
    // 51. Its label keeps the datum's fraction, rounded to three decimals.
    profile.DrawProfileGrid(*doc, *block, ref, "0;1;0;1", "0;0;20", "", "Standard;1;2.5;5", 150, 20, 1, 99.87654, 0);
    EXPECT_EQ(Texts()[0], "100.877 (71.25, 51) 11 Profile - Label");
}

TEST_F(Grid, StationLinesStartAtTheFirstMultipleOfTheSpacing) {
    Draw("0;0;0;1", "1;1;20");
    std::vector<std::vector<double>> lines = Lines("Profile - Grid");
    ASSERT_EQ(lines.size(), 6u);
    // Station 0 falls at x 100 and lines run every 20 over length − 50 = 100 units, so 0 to 100
    // gives six lines, each from the top at 50 + 97.5 down to 50.
    EXPECT_THAT(lines[0], Near({100, 147.5, 100, 50}));
    EXPECT_THAT(lines[5], Near({200, 147.5, 200, 50}));
    EXPECT_EQ(Texts()[0], "0+000 (100, 151.25) 1 Profile - Label");
    EXPECT_THAT(Lines("Profile - Frame")[0], Near({100, 150, 100, 147.5}));

    auto labels = [&](double start, double length, const std::string& stations) {
        for (const auto& e : std::vector(block->Entities())) e->Delete();
        Draw("0;0;0;1", stations, start, length);
        return Texts();
    };
    // From a start of 250.5, the first multiple of 20 is 260, at x 100 + 9.5 = 109.5. The last
    // line inside the 100-unit run is 340, at 189.5.
    EXPECT_THAT(labels(250.5, 150, "1;1;20"), ElementsAre("0+260 (109.5, 151.25) 1 Profile - Label",
                                                          testing::_, testing::_, testing::_,
                                                          "0+340 (189.5, 151.25) 1 Profile - Label"));
    // Length 55 leaves a 5-unit run, which ends at 255.5, before 260, so no station is drawn.
    EXPECT_THAT(labels(250.5, 55, "1;1;20"), IsEmpty());
    // Length 59.5 ends exactly at 260, and a station on the end of the run is still drawn.
    EXPECT_THAT(labels(250.5, 59.5, "1;1;20"), ElementsAre("0+260 (109.5, 151.25) 1 Profile - Label"));
    // A start that is a multiple up to floating error has its line at the part start.
    EXPECT_EQ(labels(60 + 1e-12, 60, "1;1;20")[0], "0+060 (100, 151.25) 1 Profile - Label");
    // A spacing of 12.5 with two decimals labels 0, 12.5 and 25 over the 25-unit run.
    EXPECT_THAT(labels(0, 75, "1;1;12.5"), ElementsAre("0+000.00 (100, 151.25) 1 Profile - Label",
                                                       "0+012.50 (112.5, 151.25) 1 Profile - Label",
                                                       "0+025.00 (125, 151.25) 1 Profile - Label"));
}

TEST_F(Grid, BadCountsRaiseBeforeAnythingIsDrawn) {
    // The grid layer is locked and frozen first, to show that its state is the same after each
    // failing call.
    LockAndFreeze("Profile - Grid");
    EXPECT_EQ(ErrorOf([&] { Draw("1;1;1;1", "1;1;0"); }), ErrorCode::DivisionByZero);
    EXPECT_EQ(ErrorOf([&] { Draw("1;1;1;0", "1;1;20"); }), ErrorCode::DivisionByZero);
    EXPECT_EQ(ErrorOf([&] { Draw("1;1;1;1", "1;1;20", 0, 150, 97.5, "Standard;1;2.5;5", 0); }),
              ErrorCode::DivisionByZero);
    EXPECT_EQ(ErrorOf([&] { Draw("1;1;1;1", "1;1;20", 0, 150, 97.5, "Standard;1;2.5;5", -1); }),
              ErrorCode::InvalidProcedureCall);
    // Spacings too small for the run raise Overflow instead of drawing a huge number of lines.
    EXPECT_EQ(ErrorOf([&] { Draw("1;1;1;0.0001", "1;1;20"); }), ErrorCode::Overflow);
    EXPECT_EQ(ErrorOf([&] { Draw("1;1;1;1", "1;1;0.001"); }), ErrorCode::Overflow);
    EXPECT_EQ(ErrorOf([&] { Draw("1;1;1;1", "1;1;20", 0, 150, 97.5, "Standard;1;2.5"); }),
              ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(block->Count(), 0);
    EXPECT_TRUE(Layer("Profile - Grid")->Lock() && Layer("Profile - Grid")->Freeze());

    // A labels height of 0 fails at the first label, after the level lines.
    EXPECT_EQ(ErrorOf([&] { Draw("1;1;0;1", "0;0;20", 0, 150, 97.5, "Standard;1;0;5"); }), ErrorCode::InvalidInput);
    // The nine grid lines drawn before the failing label stay in the block.
    EXPECT_EQ(Lines("Profile - Grid").size(), 9u);
    EXPECT_TRUE(Layer("Profile - Grid")->Lock() && Layer("Profile - Grid")->Freeze());
}

TEST_F(Grid, StationPatterns) {
    EXPECT_EQ(profile.GetStationFormatString("0", "2", "2"), "0+000.00");
    EXPECT_EQ(profile.GetStationFormatString("1", "1", "0"), "0+0.00");
    EXPECT_EQ(profile.GetStationFormatString("0", "0", "5"), "0");
    EXPECT_EQ(profile.GetStationFormatString("3", "3", "1"), "0+0");
    // The pattern can be applied directly with vb::Format: it splits 1234.5 as 12+34.50.
    EXPECT_EQ(vb::Format(1234.5, profile.GetStationFormatString("1.5", "0.5", "1")), "12+34.50");
}

}  // namespace
