/*
 * Draws the parts of a pipe profile into a block: node lines and labels, the ground line, pipe
 * inverts and crowns, manhole outlines, and annotated sections of connected and crossing pipes.
 * Each method reads the reference point, checks the datum and exaggeration, and turns levels into
 * y through LevelY before it touches the drawing. Methods that draw on an active layer first build
 * every vertex list, then open the layers, switch the active layer, and restore both in reverse
 * order. The others call RequireProfileLayers and put each entity on its layer directly. Crossing
 * annotations are stacked by PlaceCrossingLeader, which moves each new leader clear of those
 * already placed.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/finite_reals.h"
#include "core/general.h"
#include "core/layer_state.h"
#include "core/plan_arcs.h"
#include "core/reference_lists.h"
#include "editing/pipe_node_records.h"
#include "platform/vb_convert.h"
#include "profile/parts_data.h"
#include "profile/profile.h"
#include "profile/profile_drawing.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::Variant;
namespace pl = profile_layer;

namespace {

// Profile settings (style entry 7).
constexpr int32_t kProfileSettings = 7;
// Item indexes within the profile settings entry: the show flags for crossing pipes, connected
// pipes and node labels.
constexpr int32_t kShowCrossing = 0;
constexpr int32_t kShowConnected = 1;
constexpr int32_t kShowNodeLabels = 2;

// Node labels read upwards along their node line.
constexpr double kNodeLabelRotation = 1.570796327;

// Half the width of a manhole, in drawing units.
double ManholeHalfWidth(const std::string& units) { return units == "Metric" ? 0.6 : 2.0; }

// A span or rise of a parts data record in drawing units, by its shape flag (0 circular).
double InDrawingUnits(const std::string& units, int16_t shapeFlag, double value) {
    // Flag 0 selects the circular conversion; any other value selects the box one.
    return RiseInLevelUnits(units, shapeFlag == 0 ? kCircularShape : kBoxShape, value);
}
// Val comes before CInt, so an item that is not a number reads as 0, the circular flag, and a
// fractional one is rounded.
int16_t ShapeFlag(const std::string& item) { return vb::CInt(vb::Val(item)); }

std::vector<double> Numbers(const std::vector<std::string>& items) {
    std::vector<double> numbers;
    numbers.reserve(items.size());
    // Val never raises, so an item that is not a number becomes 0.
    for (const std::string& item : items) numbers.push_back(vb::Val(item));
    return numbers;
}

// The local station of each of `count` nodes: the running sum of the pipe lengths, which
// stops advancing where the lengths end (the last node has none).
std::vector<double> NodeStations(const std::string& lengthString, int16_t count) {
    // Example: lengths 10 and 15 with three nodes give stations 0, 10 and 25; with four nodes the
    // last two are both 25.
    const std::vector<double> lengths = Numbers(refs::LeadingItems(lengthString));
    std::vector<double> stations;
    double d = 0;
    for (int16_t i = 0; i < count; ++i) {
        stations.push_back(d);
        if (static_cast<std::size_t>(i) < lengths.size()) d += lengths[static_cast<std::size_t>(i)];
    }
    return stations;
}

double LevelY(const ProfilePoint& ref, double level, double datum, double exaggeration) {
    // Example: ref.y 100, level 52.5, datum 50 and exaggeration 10 give y = 100 + 2.5 × 10 = 125.
    return ref.y + (level - datum) * exaggeration;
}

// One connected or crossing pipe of the annotation passes.
struct SectionRecord {
    double station = 0;
    double invert = 0;
    int16_t shape = 0;
    double span = 0;
    double rise = 0;
    int16_t cells = 0;
    std::string network;  // crossing pipes only
};

void ReadSectionRecords(const std::string& list, int32_t size, std::vector<SectionRecord>& records) {
    const std::vector<std::string> items = GroupedItems(list, size);
    // Items are walked in groups of size: offsets 0 to 5 hold station, invert, shape flag, span,
    // rise and cells, and offset 6 (the network) exists only in the longer crossing records.
    for (std::size_t k = 0; k < items.size(); k += static_cast<std::size_t>(size)) {
        SectionRecord r;
        r.station = vb::Val(items[k]);
        r.invert = vb::Val(items[k + 1]);
        r.shape = ShapeFlag(items[k + 2]);
        r.span = vb::Val(items[k + 3]);
        r.rise = vb::Val(items[k + 4]);
        r.cells = vb::CInt(vb::Val(items[k + 5]));
        if (size > kConnectedPipeItems) r.network = items[k + 6];
        // Records are appended, so a second call keeps the first list's records ahead of its own.
        records.push_back(std::move(r));
    }
}

}  // namespace

void Profile::DrawNodeLabels(acad::AcadDocument& AcadActiveDocument, acad::AcadBlock& BlockDef,
                             const std::vector<double>& RefPoint, const std::string& LengthString,
                             const std::string& NodeLabelString, const double& FrameHeight,
                             const Variant& ArProfileStyleSettings) {
    const ProfilePoint ref = ReadProfilePoint(RefPoint);
    RequireFinite("the frame height", FrameHeight);
    const std::vector<std::string> labels = refs::LeadingItems(NodeLabelString);
    // The node count comes from the labels, not the lengths, so labels beyond the last length
    // share the final station.
    const std::vector<double> stations = NodeStations(LengthString, vb::Count16(labels.size()));
    const ProfileTextSettings text = StyleTextSettings(ArProfileStyleSettings);
    const bool showLabels = vb::Val(StyleSettingsItem(ArProfileStyleSettings, kProfileSettings, kShowNodeLabels)) != 0;
    // The labels height is converted only when labels are shown, so an unusable height text cannot
    // fail a drawing that has no labels.
    const double h = showLabels ? vb::CDbl(Variant(text.labelsHeight)) : 0;

    // Every input is read and checked before this point, so a bad one raises before any layer is
    // opened or the active layer is changed.
    OpenedLayersGuard opened(*general_, AcadActiveDocument,
                             ProfileLayersToOpen(AcadActiveDocument, {pl::kDimension, pl::kLabel}));
    ActiveLayerGuard active(AcadActiveDocument);
    ActivateLayer(AcadActiveDocument, pl::kDimension);
    // No layer is given, so each node line, running from the frame bottom to its top, goes on the
    // active layer, kDimension.
    for (double d : stations) AddProfilePolyline(BlockDef, {ref.x + d, ref.y, ref.x + d, ref.y + FrameHeight});
    if (showLabels) {
        ActivateLayer(AcadActiveDocument, pl::kLabel);
        // Each label is right-aligned h below the frame top and h/3 left of its node line. Turned
        // a quarter turn, it runs down from that anchor and reads upwards.
        for (std::size_t i = 0; i < labels.size(); ++i)
            AddProfileText(BlockDef, labels[i], ref.x + stations[i] - h / 3, ref.y + FrameHeight - h, h, kAlignRight,
                           kNodeLabelRotation);
    }
    // The active layer is put back before the opened layers are closed again, the reverse of their
    // setup.
    active.Restore();
    opened.Restore();
}

void Profile::DrawGroundLine(acad::AcadBlock& BlockDef, const std::vector<double>& RefPoint,
                             const std::string& GroundLineString, const double& DatumElevation,
                             const double& VerticalExaggeration) {
    const ProfilePoint ref = ReadProfilePoint(RefPoint);
    RequireFinite("the datum", DatumElevation);
    RequireExaggeration(VerticalExaggeration);
    // Items are read in pairs of station and level; each station is offset by ref.x and each level
    // goes through LevelY.
    const std::vector<double> points = Numbers(GroupedItems(GroundLineString, 2));
    std::vector<double> vertices;
    for (std::size_t k = 0; k < points.size(); k += 2) {
        vertices.push_back(ref.x + points[k]);
        vertices.push_back(LevelY(ref, points[k + 1], DatumElevation, VerticalExaggeration));
    }
    // Checked after every vertex is computed and before the polyline is added, so a locked layer
    // leaves nothing drawn.
    RequireProfileLayers(BlockDef, {pl::kGround});
    AddProfilePolyline(BlockDef, vertices, pl::kGround);
}

void Profile::DrawPipes(acad::AcadDocument& AcadActiveDocument, acad::AcadBlock& BlockDef,
                        const std::vector<double>& RefPoint, const std::string& LengthString,
                        const std::string& InvertString, const std::string& SizeString, const double& DatumElevation,
                        const double& VerticalExaggeration, const std::string& ModelUnits,
                        const std::string& NetworkType) {
    const ProfilePoint ref = ReadProfilePoint(RefPoint);
    RequireFinite("the datum", DatumElevation);
    const double v = VerticalExaggeration;
    RequireExaggeration(v);
    // Gravity pipes stop at the manhole walls; others run from node line to node line.
    const double w = NetworkType == "Gravity" ? ManholeHalfWidth(ModelUnits) : 0;
    struct PipeLines {
        std::vector<double> invert, crown;
    };
    std::vector<PipeLines> pipes;
    // There is one pipe per length. For pipe i the size list holds four items, the shape flag at
    // 4i-3 and the rise at 4i-1, and the invert list holds two, upstream at 2i-1 and downstream at
    // 2i.
    const int16_t n = vb::Count16(refs::LeadingItems(LengthString).size());
    double d = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const double rise = InDrawingUnits(ModelUnits, ShapeFlag(ListItem(SizeString, 4 * i - 3)),
                                           vb::Val(ListItem(SizeString, 4 * i - 1)));
        const double a = vb::Val(ListItem(InvertString, 2 * i - 1));
        const double b = vb::Val(ListItem(InvertString, 2 * i));
        const double length = vb::Val(ListItem(LengthString, i));
        // c is added to the upstream invert and taken from the downstream one, giving the levels
        // at the ends pulled in by w.
        const double c = plan::PerPlanLength((b - a) * w, length);
        // Example: a Metric gravity pipe of length 50 at d = 0 runs from ref.x + 0.6 to ref.x +
        // 49.4.
        const double x1 = ref.x + d + w, x2 = ref.x + d + length - w;
        const double y1 = LevelY(ref, a + c, DatumElevation, v), y2 = LevelY(ref, b - c, DatumElevation, v);
        // The crown line is the invert line raised at both ends by the rise times the
        // exaggeration.
        pipes.push_back({{x1, y1, x2, y2}, {x1, y1 + rise * v, x2, y2 + rise * v}});
        d += length;
    }

    OpenedLayersGuard opened(*general_, AcadActiveDocument, ProfileLayersToOpen(AcadActiveDocument, {pl::kPipe}));
    ActiveLayerGuard active(AcadActiveDocument);
    ActivateLayer(AcadActiveDocument, pl::kPipe);
    for (const PipeLines& p : pipes) {
        // No layer is given, so both lines go on the active layer, kPipe.
        AddProfilePolyline(BlockDef, p.invert);
        AddProfilePolyline(BlockDef, p.crown);
    }
    active.Restore();
    opened.Restore();
}

void Profile::DrawManholes(acad::AcadDocument& AcadActiveDocument, acad::AcadBlock& BlockDef,
                           const std::vector<double>& RefPoint, const std::string& LengthString,
                           const std::string& GroundString, const std::string& SumpString,
                           const double& DatumElevation, const double& VerticalExaggeration,
                           const std::string& ModelUnits) {
    const ProfilePoint ref = ReadProfilePoint(RefPoint);
    RequireFinite("the datum", DatumElevation);
    const double v = VerticalExaggeration;
    RequireExaggeration(v);
    const double w = ManholeHalfWidth(ModelUnits);
    // The manhole count comes from the sump list; the ground list is read at the same indexes, so
    // a shorter one raises when its missing item is read.
    const int16_t count = vb::Count16(refs::LeadingItems(SumpString).size());
    const std::vector<double> stations = NodeStations(LengthString, count);
    std::vector<std::vector<double>> outlines;
    for (int32_t i = 1; i <= count; ++i) {
        const double x = ref.x + stations[static_cast<std::size_t>(i - 1)];
        const double sump = LevelY(ref, vb::Val(ListItem(SumpString, i)), DatumElevation, v);
        const double ground = LevelY(ref, vb::Val(ListItem(GroundString, i)), DatumElevation, v);
        // Four corners left open: up the left wall from sump to ground, across the top, and down
        // the right wall; SetClosed adds the bottom edge. Metric gives an outline 1.2 wide.
        outlines.push_back({x - w, sump, x - w, ground, x + w, ground, x + w, sump});
    }

    OpenedLayersGuard opened(*general_, AcadActiveDocument, ProfileLayersToOpen(AcadActiveDocument, {pl::kManhole}));
    ActiveLayerGuard active(AcadActiveDocument);
    ActivateLayer(AcadActiveDocument, pl::kManhole);
    for (const std::vector<double>& outline : outlines) AddProfilePolyline(BlockDef, outline)->SetClosed(true);
    active.Restore();
    opened.Restore();
}

void Profile::DrawConnectedAndCrossing(acad::AcadDocument& AcadActiveDocument, acad::AcadBlock& BlockDef,
                                       const std::vector<double>& RefPoint, const std::string& ConnectedString,
                                       const std::string& CrossingString, const Variant& ArProfileStyleSettings,
                                       const double& DatumElevation, const double& VerticalExaggeration,
                                       const std::string& ModelUnits) {
    const ProfilePoint ref = ReadProfilePoint(RefPoint);
    RequireFinite("the datum", DatumElevation);
    const double v = VerticalExaggeration;
    RequireExaggeration(v);
    auto shown = [&](int32_t item) {
        // Exactly 1 shows a kind of pipe, while the node-label flag shows labels for any nonzero
        // value.
        return vb::Val(StyleSettingsItem(ArProfileStyleSettings, kProfileSettings, item)) == 1;
    };
    const bool crossingShown = shown(kShowCrossing);
    const bool connectedShown = shown(kShowConnected);
    const ProfileTextSettings text = StyleTextSettings(ArProfileStyleSettings);
    const double h = vb::CDbl(Variant(text.dataHeight));
    // Connected pipes first, then the crossing ones; every record is read before the first is drawn.
    std::vector<SectionRecord> records;
    if (connectedShown && !ConnectedString.empty()) ReadSectionRecords(ConnectedString, kConnectedPipeItems, records);
    if (crossingShown && !CrossingString.empty()) ReadSectionRecords(CrossingString, kCrossingItems, records);
    // Layers are checked only when there is something to draw; with no records the method leaves
    // the drawing untouched.
    if (!records.empty()) RequireProfileLayers(BlockDef, {pl::kPipe, pl::kDimension, pl::kData});

    // The leaders placed so far: x and y of both ends of each horizontal segment. The
    // all-zero entry stands for the first until it is placed.
    std::vector<double> placed(4, 0.0);
    bool firstPlaced = false;
    for (const SectionRecord& r : records) {
        const std::string size = r.network + " " + GetSectionSizeStringForProfile(r.shape, r.span, r.rise, r.cells);
        // Example: invert 12.3456 reads "I.L.= 12.346" and 12.3 reads "I.L.= 12.30".
        const std::string invert = "I.L.= " + vb::Format(vb::Round(r.invert, 3), "0.00#");
        const std::vector<double> at{ref.x + r.station, LevelY(ref, r.invert, DatumElevation, v)};
        DrawPipeSectionOnProfile(BlockDef, at, r.shape, InDrawingUnits(ModelUnits, r.shape, r.span),
                                 InDrawingUnits(ModelUnits, r.shape, r.rise), r.cells, v);
        const double sizeWidth = GetTextLengthOnDrawing(AcadActiveDocument, size, text.style, h);
        const double invertWidth = GetTextLengthOnDrawing(AcadActiveDocument, invert, text.style, h);
        // The leader is sized by the wider of the two texts, since both start at the same x.
        const double width = sizeWidth > invertWidth ? sizeWidth : invertWidth;
        const std::vector<double> leader = PlaceCrossingLeader(at, placed, h, width);
        // The all-zero entry is used only for the first placement and then dropped, so afterwards
        // placed holds real leaders only.
        if (!firstPlaced) placed.clear();
        firstPlaced = true;
        // Only the segment's four reals (x1, y1, x2, y2) are kept, in the layout
        // PlaceCrossingLeader reads back for the next record.
        placed.insert(placed.end(), leader.begin() + 2, leader.end());
        AddProfilePolyline(BlockDef, leader, pl::kDimension);
        // Texts start h/2 right of the segment's left end, whichever way it points; the size text
        // sits h/2 above the segment and the invert text 1.5h below it.
        const double x = std::min(leader[2], leader[4]) + h / 2;
        const double y = leader[3] + h / 2;
        AddProfileText(BlockDef, size, x, y, h, kAlignLeft, 0, pl::kData);
        AddProfileText(BlockDef, invert, x, y - 2 * h, h, kAlignLeft, 0, pl::kData);
    }
}

void Profile::DrawPipeSectionOnProfile(acad::AcadBlock& BlockDef, const std::vector<double>& PipeInsPnt,
                                       const int16_t& ShapeIndex, const double& Span, const double& Rise,
                                       const int16_t& NumCells, const double& VerticalExaggeration) {
    const ProfilePoint p = ReadProfilePoint(PipeInsPnt);
    RequireFinite("the span or rise", {Span, Rise});
    const double v = VerticalExaggeration;
    RequireExaggeration(v);
    RequireProfileLayers(BlockDef, {pl::kPipe});
    // With NumCells 0 or negative the loop draws nothing.
    const double n = NumCells;
    for (int32_t k = 1; k <= NumCells; ++k) {
        if (ShapeIndex != 0) {
            // Cells side by side, centred on the invert point, standing on it.
            const double x1 = p.x - (n / 2) * Span + (k - 1) * Span;
            // Example: two cells of span 1 at p.x give boxes from p.x-1 to p.x and from p.x to
            // p.x+1.
            const double x2 = x1 + Span;
            const double top = p.y + Rise * v;
            AddProfilePolyline(BlockDef, {x1, p.y, x2, p.y, x2, top, x1, top, x1, p.y}, pl::kPipe);
            continue;
        }
        // A circle of diameter R stretched vertically by the exaggeration: the vertical axis
        // is the major one from 1 up, the horizontal one below.
        const acad::Point3 centre{p.x - (Span / 2) * (n - 1) + (k - 1) * Span, p.y + Rise * v / 2, 0};
        // AddEllipse takes the major-axis vector and the minor-to-major ratio. From v = 1 up, the
        // vertical half-axis is Rise·v/2 and ratio 1/v leaves Rise/2 across; below 1 the roles
        // swap with ratio v, so the ratio never exceeds 1.
        auto ellipse = v >= 1 ? BlockDef.AddEllipse(centre, {0, Rise * v / 2, 0}, 1 / v)
                              : BlockDef.AddEllipse(centre, {Rise / 2, 0, 0}, v);
        ellipse->SetLayer(std::string(pl::kPipe));
    }
}

std::string Profile::GetSectionSizeStringForProfile(const int16_t& SectionShapeIndex, const double& Span,
                                                    const double& Rise, const int16_t& NumCells) {
    const std::string span = vb::CStr(Span);
    // "%%c" is the AutoCAD code for the diameter sign, so a circular 300 reads as the sign then
    // 300; a box reads span X rise, such as 2X1.5.
    const std::string section = SectionShapeIndex == 0 ? "%%c" + span : span + "X" + vb::CStr(Rise);
    if (NumCells == 1) return section;
    const std::string cells = vb::CStr(int32_t{NumCells});
    // With more than one cell the count comes first: "2 %%c300" for circular and "3 (2X1.5)" for
    // boxes.
    return SectionShapeIndex == 0 ? cells + " " + section : cells + " (" + section + ")";
}

std::vector<double> Profile::GetProfileCrossingAnnotationLocation(const std::vector<double>& NewAnnoInsPnt,
                                                                  const std::vector<double>& ArExistingCoord,
                                                                  const double& TextHeight,
                                                                  const double& StringLength) {
    // The count is discarded; only the conversion's handling of the array's length is kept.
    vb::Count16(ArExistingCoord.size());  // the host's array
    return PlaceCrossingLeader(NewAnnoInsPnt, ArExistingCoord, TextHeight, StringLength);
}

std::vector<double> Profile::PlaceCrossingLeader(const std::vector<double>& NewAnnoInsPnt,
                                                 const std::vector<double>& ArExistingCoord, const double& TextHeight,
                                                 const double& StringLength) {
    const ProfilePoint p0 = ReadProfilePoint(NewAnnoInsPnt);
    // Each placed leader takes four reals, x1, y1, x2 and y2, of which y2 is never read; any
    // length that is not a multiple of four raises.
    if (ArExistingCoord.size() % 4 != 0)
        Raise(ErrorCode::SubscriptOutOfRange, "the placed leaders hold four reals each, not " +
                                                  std::to_string(ArExistingCoord.size()) + " reals");
    const auto count = static_cast<int32_t>(ArExistingCoord.size() / 4);
    const double h = TextHeight;
    // The segment starts 2h left of and below the point and runs StringLength + h further left:
    // with h 1, p0 (100, 50) and length 10 it goes from (98, 48) to (87, 48).
    double x1 = p0.x - 2 * h, y1 = p0.y - 2 * h;
    double x2 = x1 - StringLength - h, y2 = y1;
    int32_t direction = 1;
    // Every move lowers the segment below a placed one, so the passes end.
    for (bool moved = true; moved;) {
        moved = false;
        for (int32_t j = 0; j < count; ++j) {
            const double ex1 = ArExistingCoord[4 * j], ey1 = ArExistingCoord[4 * j + 1];
            const double ex2 = ArExistingCoord[4 * j + 2];
            const double reach = std::abs(ex1 - ex2) + h;
            // An end overlaps when its distance from the placed segment's midpoint is under half
            // that segment's length plus h/2; both sides are doubled to avoid halving.
            const bool overlaps = std::abs(2 * x1 - ex1 - ex2) < reach || std::abs(2 * x2 - ex1 - ex2) < reach;
            // A conflict needs both levels closer than 4h and an end over the placed segment.
            if (!(std::abs(y1 - ey1) < 4 * h && overlaps)) continue;
            moved = true;
            // Conflicts alternate between mirroring the segment to the other side of the point and
            // dropping it 4h below the conflicting leader; direction carries over between placed
            // leaders and between passes.
            if (direction == 1) {
                x1 = 2 * p0.x - x1;
                x2 = 2 * p0.x - x2;
            } else {
                y1 = ey1 - 4 * h;
                // Rounding may leave the difference a hair under 4h: that would conflict
                // with the same leader for ever.
                while (std::abs(y1 - ey1) < 4 * h) y1 = std::nextafter(y1, -std::numeric_limits<double>::infinity());
                y2 = y1;
            }
            direction = -direction;
        }
    }
    // Three vertices for the leader polyline: the point, the segment end near it, then the far
    // end.
    return {p0.x, p0.y, x1, y1, x2, y2};
}

}  // namespace fluvanet
