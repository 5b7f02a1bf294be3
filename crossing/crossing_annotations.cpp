/*
 * Draws and maintains crossing-point annotations. Each one is a block of five attribute texts plus
 * a leader line; both carry a record naming the two crossing pipes, and each pipe's record lists
 * the annotation back. Free helpers compose the texts, choose the block by text length, and open
 * pipe, annotation and leader records with their type and length checked. DrawAnnotations checks
 * values, layers and pipes before inserting anything, then draws each point and leaves the linking
 * to AddCorssingPointXdata, which restores what it wrote when a step fails. The settings live in
 * the project record as a minimum clearance and the enabled network pairs; GetCrossingSettings
 * spreads them into a table, SetCrossingSettings stores a table back, and ApplyCrossingSettings
 * shows or hides annotations by it and can put them back where they were drawn.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/element_records.h"
#include "core/finite_reals.h"
#include "core/general.h"
#include "core/layer_state.h"
#include "core/project_record.h"
#include "core/reference_lists.h"
#include "core/select_all.h"
#include "crossing/crossing.h"
#include "crossing/crossing_records.h"
#include "editing/pipe_node_records.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::SafeArray;
using com::Variant;

// ---- the records and texts ------------------------------------------------------------

std::array<std::string, kAnnotationTextCount> CrossingTexts(const CrossingSide& pipe1, const CrossingSide& pipe2,
                                                            double clearance) {
    // Rounds to three decimals and always prints three, so 12.3456 becomes "12.346" and 7 becomes
    // "7.000".
    auto level = [](double value) { return vb::Format(vb::Round(value, 3), "0.000"); };
    // Equal inverts put pipe 2 on top.
    const CrossingSide& upper = pipe1.invert > pipe2.invert ? pipe1 : pipe2;
    // Example: inverts 10.2 and 9.8 put pipe 1 first in the texts and pipe 2 second. The order of
    // the five texts is the order in which DrawAnnotations fills the attributes.
    const CrossingSide& lower = pipe1.invert > pipe2.invert ? pipe2 : pipe1;
    return {upper.network + " " + upper.size, "I.L.= " + level(upper.invert), lower.network + " " + lower.size,
            "I.L.= " + level(lower.invert), "Clearance= " + level(clearance)};
}

std::string_view CrossingBlockFor(const std::array<std::string, kAnnotationTextCount>& texts) {
    // Only the two "network size" texts decide the block: 10 characters or fewer give the first,
    // 11 to 19 the second, 20 or more the third. For instance, "Storm 300" with 9 characters gets
    // the first.
    const int32_t longer = std::max(vb::Len(texts[0]), vb::Len(texts[2]));
    if (longer <= 10) return kCrossingBlocks[0];
    if (longer <= 19) return kCrossingBlocks[1];
    return kCrossingBlocks[2];
}

// Kept as "easting;northing" in the annotation record; CrossingPlanPoint splits it on ";" and
// reads the two numbers back.
std::string CrossingPointText(double easting, double northing) {
    return vb::CStr(easting) + ";" + vb::CStr(northing);
}

// Besides the type, the record must reach the crossing-ids entry, since the crossing lists are
// read and appended there; a shorter pipe record raises rather than growing.
ElementRecord OpenCrossingPipe(acad::AcadDocument& doc, std::string_view pipeId) {
    ElementRecord record = ElementRecord::Read(ObjectFromId(doc, pipeId));
    RequireElementType(record, {element_type::kGravityPipe, element_type::kPressurePipe}, "a pipe");
    if (record.Count() <= pipe_entry::kCrossingIds)
        Raise(ErrorCode::SubscriptOutOfRange, "pipe " + std::string(pipeId) + " has no crossing lists");
    return record;
}

ElementRecord ReadCrossingAnnotation(const std::shared_ptr<acad::AcadObject>& annotation) {
    ElementRecord record = ElementRecord::Read(annotation);
    RequireElementType(record, {element_type::kCrossingPointAnnotation}, "a crossing annotation");
    // A record with fewer than kCount entries raises, so every crossing_entry index read later
    // exists.
    if (record.Count() < crossing_entry::kCount)
        Raise(ErrorCode::SubscriptOutOfRange, "crossing annotation " + IdText(*annotation) + " has a short record");
    return record;
}

// Returns nullptr when the leader the annotation names no longer exists, so callers can skip it. A
// leader that exists but is of another type, or has a short record, raises instead.
std::shared_ptr<acad::AcadLine> LiveLeaderLine(acad::AcadDocument& doc, const ElementRecord& annotation) {
    auto object = ObjectFromIdIfAlive(doc, refs::ReferenceKey(annotation.Text(crossing_entry::kLineId)));
    if (!object) return nullptr;
    ElementRecord record = ElementRecord::Read(object);
    RequireElementType(record, {element_type::kCrossingPointLine}, "a crossing leader line");
    if (record.Count() < crossing_line_entry::kCount)
        Raise(ErrorCode::SubscriptOutOfRange, "leader line " + IdText(*object) + " has a short record");
    return acad::Cast<acad::AcadLine>(object);
}

CrossingPlace CrossingPlanPoint(const ElementRecord& annotation) {
    std::string text = annotation.Text(crossing_entry::kPoint);
    std::vector<std::string> items = vb::Split(text, ";");
    vb::Count16(items.size());
    // Both halves must be present; a text without ";" raises rather than placing the annotation at
    // a made-up point.
    if (items.size() < 2) Raise(ErrorCode::SubscriptOutOfRange, "the crossing point \"" + text + "\" holds no \";\"");
    return {vb::Val(items[0]), vb::Val(items[1])};
}

std::vector<std::shared_ptr<acad::AcadAttributeReference>> AnnotationAttributes(acad::AcadBlockReference& annotation) {
    auto attributes = annotation.GetAttributes();
    // More attributes than texts are allowed; only the first kAnnotationTextCount are written and
    // the rest stay as inserted.
    if (attributes.size() < static_cast<std::size_t>(kAnnotationTextCount))
        Raise(ErrorCode::SubscriptOutOfRange, "the annotation block " + annotation.Name() + " holds " +
                                                  std::to_string(attributes.size()) + " attributes, 5 expected");
    return attributes;
}

namespace {

void RequireUnlockedEntity(acad::AcadDocument& doc, const std::shared_ptr<acad::AcadObject>& object) {
    // The check goes by the entity's layer only: that layer must accept changes.
    RequireUnlockedLayer(doc, acad::Cast<acad::AcadEntity>(object)->Layer());
}

// The annotation appended to the pipe's crossing lists, read fresh.
void AppendAnnotation(acad::AcadDocument& doc, const std::string& pipeId, const std::string& label,
                      const std::string& id) {
    // The record is opened again on each call. When both pipes of a crossing are one object, the
    // second append therefore builds on the first write instead of overwriting it.
    ElementRecord pipe = OpenCrossingPipe(doc, pipeId);
    // Labels and ids are appended together, so the two lists stay in step, entry for entry.
    pipe.Set(pipe_entry::kCrossingLabels, Variant(refs::AppendReference(pipe.Text(pipe_entry::kCrossingLabels), label)));
    pipe.Set(pipe_entry::kCrossingIds, Variant(refs::AppendReference(pipe.Text(pipe_entry::kCrossingIds), id)));
    pipe.Write();
}

// Every real of a record is written into it or drawn.
void RequireFiniteReals(const CrossPoint& c) {
    // Checked before any write, so no non-finite number reaches a record or a drawn position.
    RequireFinite("a level, rise, clearance or place of the crossing",
                  {c.Pipe1Rise, c.Pipe2Rise, c.Pipe1Invert, c.Pipe2Invert, c.Clearance, c.Easting, c.Northing});
}

std::string Cell(const SafeArray& table, int16_t row, int32_t column) { return vb::CStr(table.Get(row, column)); }

constexpr int32_t kFirstNetwork = 0;
constexpr int32_t kSecondNetwork = 1;
// Column 0 of row 0 holds the minimum clearance. In later rows, columns 0 and 1 hold a pair of
// networks and column 2 holds kShown when the pair is enabled.
constexpr int32_t kShownColumn = 2;
constexpr std::string_view kShown = "1";

// The settings table's rows: its first index, three columns.
int16_t SettingsRows(const SafeArray& table) {
    // Needs two dimensions and at least three columns. The row count assumes the first index
    // starts at 0, so an upper bound of 3 gives 4 rows: the header and three pairs.
    if (table.Dims() != 2 || table.UBound(2) < kShownColumn)
        Raise(ErrorCode::SubscriptOutOfRange, "a table of rows and three columns expected");
    return vb::Count16(static_cast<std::size_t>(table.UBound(1) + 1));
}

// An enabled row names the pair either way round, and the minimum is below 0 or above the
// clearance.
bool Shown(const SafeArray& settings, int16_t rows, const std::string& net1, const std::string& net2,
           double clearance) {
    bool enabled = false;
    // Row 0 is the header and is skipped; the scan stops at the first enabled row naming the pair
    // in either order.
    for (int16_t r = 1; r < rows && !enabled; ++r) {
        const std::string a = Cell(settings, r, kFirstNetwork), b = Cell(settings, r, kSecondNetwork);
        enabled = Cell(settings, r, kShownColumn) == kShown && ((a == net1 && b == net2) || (a == net2 && b == net1));
    }
    // Example: a minimum of 0.6 shows an enabled pair with clearance 0.5 and hides one with 0.8. A
    // negative minimum shows every enabled pair whatever its clearance.
    const double minimum = vb::Val(Cell(settings, 0, kFirstNetwork));
    return enabled && (minimum < 0 || minimum > clearance);
}

}  // namespace

// ---- Crossing --------------------------------------------------------------------------

std::shared_ptr<acad::AcadSelectionSet> Crossing::GetExistingCrossingPointsSet(acad::AcadDocument& AcadActiveDocument,
                                                                               const std::string& NetName) {
    auto set = general_->InitializeSelectionSet(AcadActiveDocument, std::string(kExistingAnnotationsSet));
    // Selects block references that carry the application's extended data and use one of the three
    // crossing blocks. Group code 2 is the block name, and the -4 pair brackets the alternatives.
    SelectAll(*set, {1001, 0, -4, 2, 2, 2, -4},
              {Variant(kAppName), Variant("INSERT"), Variant("<OR"), Variant(kCrossingBlocks[0]),
               Variant(kCrossingBlocks[1]), Variant(kCrossingBlocks[2]), Variant("OR>")});
    const int32_t count = set->Count();
    // An empty NetName returns every crossing annotation.
    if (NetName.empty() || count == 0) return set;

    std::vector<std::shared_ptr<acad::AcadEntity>> others;
    for (int32_t i = 0; i < count; ++i) {
        auto annotation = set->Item(i);
        ElementRecord record = ElementRecord::Read(annotation);
        // An annotation is kept when either of its two networks is NetName. The others are
        // collected and removed in one call after the loop, so the indexes read by Item stay valid
        // while it runs.
        if (record.Text(crossing_entry::kPipe1Net) != NetName && record.Text(crossing_entry::kPipe2Net) != NetName)
            others.push_back(annotation);
    }
    if (!others.empty()) set->RemoveItems(others);
    return set;
}

std::shared_ptr<acad::AcadSelectionSet> Crossing::DrawCrossingPoints(acad::AcadDocument& AcadActiveDocument,
                                                                     const std::vector<CrossPoint>& ArCrossPoints) {
    vb::Count16(ArCrossPoints.size());  // the host's list
    return DrawAnnotations(AcadActiveDocument, ArCrossPoints);
}

std::shared_ptr<acad::AcadSelectionSet> Crossing::DrawAnnotations(acad::AcadDocument& AcadActiveDocument,
                                                                  const std::vector<CrossPoint>& ArCrossPoints) {
    // Every point is checked before the first write, so a bad value leaves nothing drawn.
    for (const CrossPoint& c : ArCrossPoints) RequireFiniteReals(c);
    // Whatever the annotations are drawn on or write to accepts changes before the first
    // write, the tables defined on demand included: a failure could not take an annotation
    // off a locked layer again. A crossing layer the user purged cannot be locked; it is
    // made again with the tables. An annotation is drawn only for pipes that can name it back.
    if (!ArCrossPoints.empty())
        LayersToWrite(AcadActiveDocument)
            .ActiveLayer()
            .Layer(std::string(kCrossingTextLayer))
            .Layer(std::string(kCrossingLineLayer))
            .Require();
    // Each pipe named by each point is opened and its layer checked before drawing, so an unknown
    // id or a locked pipe raises while nothing is inserted yet.
    for (const CrossPoint& c : ArCrossPoints)
        for (const std::string* pipeId : {&c.Pipe1OID, &c.Pipe2OID})
            RequireUnlockedEntity(AcadActiveDocument, OpenCrossingPipe(AcadActiveDocument, *pipeId).Object());
    general_->CreateStandardBlock(AcadActiveDocument, "CrossingPoint");
    // One correction angle serves all points. Block and leader are both turned about the crossing
    // point by it, so the leader still starts at the crossing.
    const double angle = general_->GetCorrectionAngleForCS(AcadActiveDocument);
    auto drawn = general_->InitializeSelectionSet(AcadActiveDocument, std::string(kDrawnAnnotationsSet));
    for (const CrossPoint& c : ArCrossPoints) {
        auto texts = CrossingTexts({c.Pipe1Net, c.Pipe1SizeString, c.Pipe1Invert},
                                   {c.Pipe2Net, c.Pipe2SizeString, c.Pipe2Invert}, c.Clearance);
        const acad::Point3 p{c.Easting, c.Northing, 0};
        // Example: with an offset of 1, a crossing at (100, 50) gets its block inserted at (101,
        // 51), joined to the crossing by the leader before both are turned.
        const acad::Point3 q{c.Easting + kAnnotationOffset, c.Northing + kAnnotationOffset, 0};
        std::shared_ptr<acad::AcadBlockReference> annotation;
        std::shared_ptr<acad::AcadLine> line;
        try {
            // Inserted at scale 1 and rotation 0; the rotation comes later, through Rotate about
            // p.
            annotation = AcadActiveDocument.ModelSpace()->InsertBlock(q, std::string(CrossingBlockFor(texts)), 1, 1, 1, 0);
            annotation->SetLayer(std::string(kCrossingTextLayer));
            auto attributes = AnnotationAttributes(*annotation);
            for (int16_t i = 0; i < kAnnotationTextCount; ++i)
                attributes[static_cast<std::size_t>(i)]->SetTextString(texts[static_cast<std::size_t>(i)]);
            line = AcadActiveDocument.ModelSpace()->AddLine(p, q);
            line->SetLayer(std::string(kCrossingLineLayer));
            line->Rotate(p, angle);
            annotation->Rotate(p, angle);
            // Added to the set before the records are written, so the undo below has to take it
            // out again.
            drawn->AddItems({annotation});
            // Last: it undoes its own writes when one of them fails.
            AddCorssingPointXdata(AcadActiveDocument, c, *annotation, *line);
        } catch (...) {
            // Undoes only this point's objects, in order: out of the set, then the block, then the
            // leader. Annotations of earlier points stay drawn.
            UndoAndRethrow({[&] {
                                if (annotation) drawn->RemoveItems({annotation});
                            },
                            [&] {
                                if (annotation) annotation->Delete();
                            },
                            [&] {
                                if (line) line->Delete();
                            }});
        }
    }
    return drawn;
}

void Crossing::AddCorssingPointXdata(acad::AcadDocument& AcadActiveDocument, const CrossPoint& MyCrossPoint,
                                     acad::AcadBlockReference& CrossPointAnno, acad::AcadLine& CrossPointLine) {
    // Repeated here because the method also writes records when called on its own, not only from
    // DrawAnnotations.
    RequireFiniteReals(MyCrossPoint);
    // Both pipes are known before anything is written; they are named by the identifier as
    // the drawing writes it.
    ElementRecord pipe1 = OpenCrossingPipe(AcadActiveDocument, MyCrossPoint.Pipe1OID);
    const std::string pipe1Id = IdText(*pipe1.Object());
    const auto pipe2 = OpenCrossingPipe(AcadActiveDocument, MyCrossPoint.Pipe2OID).Object();
    const std::string pipe2Id = IdText(*pipe2);
    const std::string crossing =
        CrossingLabel(MyCrossPoint.Pipe1Net, MyCrossPoint.Pipe1Label, MyCrossPoint.Pipe2Net, MyCrossPoint.Pipe2Label);
    // Both labels derive from one crossing label built from the two networks and pipe labels, so
    // annotation and leader are named as a pair.
    const std::string annotationLabel = AnnotationLabel(crossing), lineLabel = LineLabel(crossing);
    // The record API takes shared pointers, so the passed references are turned back into the
    // shared objects they belong to.
    auto annotation = std::static_pointer_cast<acad::AcadObject>(CrossPointAnno.shared_from_this());
    auto line = std::static_pointer_cast<acad::AcadObject>(CrossPointLine.shared_from_this());
    const std::string annotationId = IdText(*annotation), lineId = IdText(*line);

    // Read before anything is written, so the undo can put back the records as they were.
    ElementRecord annotationBefore = ElementRecord::Read(annotation);
    ElementRecord lineBefore = ElementRecord::Read(line);
    // Everything written here accepts changes, so that a failure can be undone.
    for (const auto& target : {annotation, line, pipe1.Object(), pipe2})
        RequireUnlockedEntity(AcadActiveDocument, target);
    try {
        // The values follow the order of CrossingAnnotationCodes. The pipe labels, pipe ids,
        // leader label and leader id are written as references.
        ElementRecord::Create(
            annotation, CrossingAnnotationCodes(),
            {Variant(kAppName), Variant(CrossingCombinedLabel(kAnnotationKind, annotationLabel)),
             Variant(element_type::kCrossingPointAnnotation), Variant(MyCrossPoint.Pipe1Net),
             Variant(MyCrossPoint.Pipe2Net), Variant(refs::Reference(MyCrossPoint.Pipe1Label)),
             Variant(refs::Reference(MyCrossPoint.Pipe2Label)), Variant(MyCrossPoint.Pipe1Rise),
             Variant(MyCrossPoint.Pipe2Rise), Variant(MyCrossPoint.Pipe1SizeString),
             Variant(MyCrossPoint.Pipe2SizeString), Variant(MyCrossPoint.Clearance), Variant(refs::Reference(pipe1Id)),
             Variant(refs::Reference(pipe2Id)), Variant(refs::Reference(lineLabel)), Variant(refs::Reference(lineId)),
             Variant(CrossingPointText(MyCrossPoint.Easting, MyCrossPoint.Northing))})
            .Write();
        // The leader points back to the annotation by label and id, and the annotation points to
        // the leader the same way, so either can find the other.
        ElementRecord::Create(line, CrossingLineCodes(),
                              {Variant(kAppName), Variant(CrossingCombinedLabel(kLineKind, lineLabel)),
                               Variant(element_type::kCrossingPointLine), Variant(refs::Reference(annotationLabel)),
                               Variant(refs::Reference(annotationId))})
            .Write();
        // Both pipes list the annotation, not the leader.
        AppendAnnotation(AcadActiveDocument, pipe1Id, annotationLabel, annotationId);
        AppendAnnotation(AcadActiveDocument, pipe2Id, annotationLabel, annotationId);
    } catch (...) {
        // Nothing stays half-linked: pipe 1 as it was (also when it is pipe 2), the two
        // objects without the records written here.
        UndoAndRethrow({[&] { PutBackRecord(pipe1); }, [&] { PutBackRecord(lineBefore); },
                        [&] { PutBackRecord(annotationBefore); }});
    }
}

Variant Crossing::GetCrossingSettings(acad::AcadDocument& AcadActiveDocument) {
    ProjectRecord project = ProjectRecord::Read(AcadActiveDocument);
    std::vector<std::string> names = refs::TrailingItems(project.Text(project_entry::kNetworkNames));
    // Every pair once, in the order of the network list: the first with each later one,
    // then the second, and so on.
    std::vector<std::pair<std::string, std::string>> pairs;
    // Example: networks A, B and C give the pairs (A,B), (A,C) and (B,C), so the table has four
    // rows with the header first.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            vb::Count16(pairs.size() + 2);
            pairs.emplace_back(names[i], names[j]);
        }
    const int16_t rows = vb::Count16(pairs.size() + 1);
    // Every cell starts as "", so cells not filled below hold text rather than an empty variant.
    SafeArray table = SafeArray::Matrix(com::VarType::String, rows, 3);
    for (int16_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < 3; ++c) table.Put(r, c, Variant(""));

    // Only whole pairs count; a pair naming a network without a row enables nothing.
    refs::PairList settings = refs::ReadPairList(project.Text(project_entry::kCrossingSettings));
    // Only column 0 of the header is filled; the other two header cells stay "".
    table.Put(0, kFirstNetwork, Variant(settings.first));
    for (int16_t r = 1; r < rows; ++r) {
        const auto& [a, b] = pairs[static_cast<std::size_t>(r - 1)];
        table.Put(r, kFirstNetwork, Variant(a));
        table.Put(r, kSecondNetwork, Variant(b));
        // A stored pair matches a row in either order, so a pair stored as (B,A) enables the row
        // (A,B).
        for (const auto& [first, second] : settings.pairs)
            if ((first == a && second == b) || (first == b && second == a)) table.Put(r, kShownColumn, Variant(kShown));
    }
    return Variant(std::move(table));
}

void Crossing::SetCrossingSettings(acad::AcadDocument& AcadActiveDocument, const Variant& ArCrossingSettings) {
    const SafeArray& table = ArCrossingSettings.Array();
    const int16_t rows = SettingsRows(table);
    refs::PairList settings{Cell(table, 0, kFirstNetwork), {}};
    // The minimum and each stored network name are refused when they hold the separator of the
    // stored list.
    refs::RefuseSeparator(settings.first, "the minimum clearance");
    // Read by every later upkeep of the crossings.
    FiniteNumberOfText("the minimum clearance", settings.first);
    for (int16_t r = 1; r < rows; ++r) {
        // Only rows flagged kShown are kept, so clearing a flag drops the pair from the project
        // record.
        if (Cell(table, r, kShownColumn) != kShown) continue;
        std::string a = Cell(table, r, kFirstNetwork), b = Cell(table, r, kSecondNetwork);
        refs::RefuseSeparator(a, "the network name");
        refs::RefuseSeparator(b, "the network name");
        settings.pairs.emplace_back(std::move(a), std::move(b));
    }
    ProjectRecord project = ProjectRecord::Read(AcadActiveDocument);
    // The stored text is replaced whole by this table's minimum and pairs.
    project.Set(project_entry::kCrossingSettings, Variant(refs::PairListText(settings)));
    project.Write();
}

void Crossing::ApplyCrossingSettings(acad::AcadDocument& AcadActiveDocument, acad::AcadSelectionSet& SetCrossingAnno,
                                     const bool& ResetLocations) {
    const int32_t count = SetCrossingAnno.Count();
    // An empty set returns before the settings are read.
    if (count == 0) return;

    // Every annotation and leader is known to be one before anything moves or hides.
    struct Member {
        std::shared_ptr<acad::AcadBlockReference> annotation;
        std::shared_ptr<acad::AcadLine> leader;  // nullptr when gone
        std::string net1, net2;
        double clearance;
        CrossingPlace point;
    };
    // Each member holds what the second pass needs, read once; the plan point is parsed only when
    // locations are reset.
    std::vector<Member> members;
    for (int32_t i = 0; i < count; ++i) {
        auto entity = SetCrossingAnno.Item(i);
        ElementRecord record = ReadCrossingAnnotation(entity);
        members.push_back({acad::Cast<acad::AcadBlockReference>(entity), LiveLeaderLine(AcadActiveDocument, record),
                           record.Text(crossing_entry::kPipe1Net), record.Text(crossing_entry::kPipe2Net),
                           record.Number(crossing_entry::kClearance),
                           ResetLocations ? CrossingPlanPoint(record) : CrossingPlace{}});
    }

    const double angle = general_->GetCorrectionAngleForCS(AcadActiveDocument);
    // The settings come through GetCrossingSettings, so stored pairs are matched against the
    // current network list and the table has the shape SettingsRows expects.
    SafeArray settings = GetCrossingSettings(AcadActiveDocument).Array();
    const int16_t rows = SettingsRows(settings);
    for (const Member& m : members) {
        const bool visible = Shown(settings, rows, m.net1, m.net2, m.clearance);
        m.annotation->SetVisible(visible);
        // A leader follows its annotation's visibility; a missing leader is skipped.
        if (m.leader) m.leader->SetVisible(visible);
        if (!ResetLocations) continue;
        // Back to the drawn state: up and right of the point, turned about it.
        const acad::Point3 p{m.point.x, m.point.y, 0};
        const acad::Point3 q{m.point.x + kAnnotationOffset, m.point.y + kAnnotationOffset, 0};
        // The block goes to q and its current rotation is undone about q. The leader is laid from
        // p to q again, and both are turned about p by the current angle, giving the same
        // placement DrawAnnotations makes.
        m.annotation->Move(m.annotation->InsertionPoint(), q);
        m.annotation->Rotate(q, -m.annotation->Rotation());
        if (m.leader) {
            m.leader->SetStartPoint(p);
            m.leader->SetEndPoint(q);
        }
        m.annotation->Rotate(p, angle);
        if (m.leader) m.leader->Rotate(p, angle);
    }
}

}  // namespace fluvanet
