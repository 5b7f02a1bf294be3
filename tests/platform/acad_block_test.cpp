// Block definitions, references and their attributes, entity geometry through the
// object model, and the extents that profile drawing measures.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/acad_document.h"
#include "tests/support/error_code.h"
#include "tests/support/xdata.h"

namespace {

using acad::Point3;
using com::ErrorCode;
using com::Variant;
using testing_support::ErrorOf;

// A quarter turn in radians, used as the rotation of insertions and attributes below.
constexpr double kHalfPi = 1.5707963267948966;

// Compares only x and y, within 1e-9, and ignores z, because every check in these tests is in the
// plane.
void ExpectPoint(const Point3& p, double x, double y) {
    EXPECT_NEAR(p[0], x, 1e-9);
    EXPECT_NEAR(p[1], y, 1e-9);
}

// A new drawing holds only the two spaces, in this order. Names are matched without regard to
// case, both by Add and by Item.
TEST(AcadBlocks, CollectionStartsWithTheSpacesAndAddReturnsExistingNames) {
    auto doc = acad::NewDrawing();
    auto blocks = doc->Blocks();
    ASSERT_EQ(blocks->Count(), 2);
    EXPECT_EQ(blocks->Item(0)->Name(), "*Model_Space");
    EXPECT_EQ(blocks->Item(1)->Name(), "*Paper_Space");
    EXPECT_EQ(blocks->Item(0), doc->ModelSpace());
    auto node = blocks->Add({0, 0, 0}, "Fluvamap_Node");
    // Adding a name that differs only in case returns the existing definition instead of a second
    // one, so the node stays at index 2.
    EXPECT_EQ(blocks->Add({0, 0, 0}, "FLUVAMAP_NODE"), node);
    EXPECT_EQ(blocks->Item(2), node);
    EXPECT_EQ(blocks->Item("fluvamap_node"), node);
    EXPECT_EQ(ErrorOf([&] { blocks->Item("Fluvamap_LowPoint"); }), ErrorCode::KeyNotFound);
}

TEST(AcadBlocks, EmptyingADefinitionByItemZeroShrinksIt) {
    auto doc = acad::NewDrawing();
    auto arrow = doc->Blocks()->Add({0, 0, 0}, "Fluvamap_DirectionArrow");
    // The flat list holds x,y pairs, here the triangle (0,0), (2,1), (0,2).
    auto outline = arrow->AddLightWeightPolyline({0, 0, 2, 1, 0, 2});
    outline->SetClosed(true);
    auto hatch = arrow->AddHatch(1, "SOLID", true);
    hatch->AppendOuterLoop({outline});
    arrow->AddAttribute(2.5, 0, "Attribute 1", {0, 1, 0}, "", "");
    // The three entities are the outline, the hatch and the attribute definition.
    ASSERT_EQ(arrow->Count(), 3);
    // The guard allows at most nine deletions, so a Delete that fails to shrink the collection
    // cannot loop forever.
    int guard = 0;
    while (arrow->Count() > 0 && ++guard < 10) arrow->Item(0)->Delete();
    EXPECT_EQ(arrow->Count(), 0);
    // The hatch is erased because it was deleted in its turn through Item(0), not because its
    // outline was deleted.
    EXPECT_TRUE(hatch->Erased());
    // A hatch outlives its boundary.
    auto ms = doc->ModelSpace();
    auto ring = ms->AddCircle({5, 5, 0}, 1);
    auto fill = ms->AddHatch(1, "SOLID", true);
    fill->AppendOuterLoop({ring});
    ring->Delete();
    Point3 lo, hi;
    // The circle at (5,5) with radius 1 gives extents (4,4) to (6,6). The hatch keeps these after
    // the circle is deleted.
    fill->GetBoundingBox(lo, hi);
    ExpectPoint(lo, 4, 4);
    ExpectPoint(hi, 6, 6);
    auto open = ms->AddLightWeightPolyline({0, 0, 1, 1});
    // An open polyline cannot serve as a loop, so it is rejected with InvalidInput.
    EXPECT_EQ(ErrorOf([&] { fill->AppendOuterLoop({open}); }), ErrorCode::InvalidInput);
}

TEST(AcadBlocks, DeletingADefinitionTakesItsEntitiesAndFreesTheName) {
    auto doc = acad::NewDrawing();
    auto locked = doc->Layers()->Add("Locked");
    auto node = doc->Blocks()->Add({0, 0, 0}, "Fluvamap_Node");
    auto circle = node->AddCircle({0, 0, 0}, 0.5);
    circle->SetLayer("Locked");
    locked->SetLock(true);  // a definition goes whole, whatever the layers of its entities
    // The ids are read before Delete so the lookups afterwards can show that both objects are
    // gone.
    int32_t circleId = circle->ObjectID();
    int32_t nodeId = node->ObjectID();
    node->Delete();
    EXPECT_TRUE(node->Erased());
    EXPECT_TRUE(circle->Erased());
    EXPECT_EQ(ErrorOf([&] { doc->ObjectIdToObject(circleId); }), ErrorCode::ObjectNotFound);
    EXPECT_EQ(ErrorOf([&] { doc->ObjectIdToObject(nodeId); }), ErrorCode::ObjectNotFound);
    // Only the model and paper spaces remain.
    EXPECT_EQ(doc->Blocks()->Count(), 2);
    EXPECT_EQ(ErrorOf([&] { doc->Blocks()->Item("Fluvamap_Node"); }), ErrorCode::KeyNotFound);
    // Any member called on an erased object raises ObjectErased.
    EXPECT_EQ(ErrorOf([&] { node->Count(); }), ErrorCode::ObjectErased);
    EXPECT_EQ(ErrorOf([&] { doc->ModelSpace()->InsertBlock({0, 0, 0}, "Fluvamap_Node", 1, 1, 1, 0); }),
              ErrorCode::UndefinedBlock);
    // The name is free again: a new, empty definition.
    auto again = doc->Blocks()->Add({0, 0, 0}, "Fluvamap_Node");
    EXPECT_NE(again, node);
    EXPECT_EQ(again->Count(), 0);
    // Late-bound too.
    vb::CallByName(again, "Delete", com::CallType::Method);
    EXPECT_TRUE(again->Erased());
}

TEST(AcadBlocks, LayoutsAndReferencedDefinitionsCannotBeDeleted) {
    auto doc = acad::NewDrawing();
    // Both spaces refuse deletion, whether the call is early-bound or late-bound.
    EXPECT_EQ(ErrorOf([&] { doc->ModelSpace()->Delete(); }), ErrorCode::CannotDelete);
    EXPECT_EQ(ErrorOf([&] { vb::CallByName(doc->PaperSpace(), "Delete", com::CallType::Method); }),
              ErrorCode::CannotDelete);
    auto node = doc->Blocks()->Add({0, 0, 0}, "Fluvamap_Node");
    node->AddCircle({0, 0, 0}, 0.5);
    auto ref = doc->ModelSpace()->InsertBlock({1, 1, 0}, "Fluvamap_Node", 1, 1, 1, 0);
    EXPECT_EQ(ErrorOf([&] { node->Delete(); }), ErrorCode::CannotDelete);
    // The refused delete leaves the definition's content untouched.
    EXPECT_EQ(node->Count(), 1);
    // The definition lists its live references, copies too, in the order they were made.
    auto copy = ref->Copy();
    EXPECT_EQ(node->GetBlockReferenceIds(), (std::vector<int32_t>{ref->ObjectID(), copy->ObjectID()}));
    // A copy is created in the same owner as the original, here model space.
    EXPECT_EQ(copy->OwnerID(), doc->ModelSpace()->ObjectID());
    copy->Delete();
    // A reference inside another definition holds it as well.
    ref->Delete();
    auto outer = doc->Blocks()->Add({0, 0, 0}, "Outer");
    auto nested = outer->InsertBlock({0, 0, 0}, "Fluvamap_Node", 1, 1, 1, 0);
    EXPECT_EQ(ErrorOf([&] { node->Delete(); }), ErrorCode::CannotDelete);
    // Ids are reassigned. The expected list is built from the objects' new ids, so it tests that
    // the reference list follows the renumbering.
    doc->ReopenWithNewIds();
    // Only the nested reference is left, because the direct reference and its copy were deleted.
    EXPECT_EQ(node->GetBlockReferenceIds(), std::vector<int32_t>{nested->ObjectID()});
    EXPECT_EQ(nested->OwnerID(), outer->ObjectID());
    // Deleting the outer definition erases its reference, and then the inner one goes.
    outer->Delete();
    EXPECT_TRUE(nested->Erased());
    // With no references left, the definition can now be deleted.
    node->Delete();
    EXPECT_TRUE(node->Erased());
    EXPECT_EQ(doc->Blocks()->Count(), 2);
    // A second delete reports ObjectErased rather than CannotDelete.
    EXPECT_EQ(ErrorOf([&] { node->Delete(); }), ErrorCode::ObjectErased);
}

TEST(AcadBlocks, InsertCopiesAttributeDefinitionsInOrderAndPlacesThem) {
    auto doc = acad::NewDrawing();
    auto textLayer = doc->Layers()->Add("Crossing Point Annotation Text");
    auto def = doc->Blocks()->Add({0, 0, 0}, "Fluvamap_CrossingAnno_S1");
    def->AddLine({0, 0, 0}, {0, 12, 0});
    // The attribute definitions take the active layer, and the references' attributes inherit it
    // from them.
    doc->SetActiveLayer(textLayer);
    def->AddAttribute(2, 0, "stPipeSize", {1.25, 9, 0}, "", "");
    def->AddAttribute(2, 0, "1st Pipe Invert", {19.75, 9, 0}, "", "inv");
    def->AddAttribute(2, 2, "constant", {0, 0, 0}, "C", "fixed");  // constant: no reference
    // Restores layer "0" so that later entities do not land on the text layer.
    doc->SetActiveLayer(doc->Layers()->Item("0"));

    // The name is looked up without regard to case. The reference reports the definition's stored
    // spelling.
    auto ref = doc->ModelSpace()->InsertBlock({100, 200, 0}, "fluvamap_crossinganno_s1", 1, 1, 1, kHalfPi);
    EXPECT_EQ(ref->Name(), "Fluvamap_CrossingAnno_S1");
    EXPECT_EQ(ref->BlockName(), "Fluvamap_CrossingAnno_S1");
    auto attrs = ref->GetAttributes();
    // Only two attributes exist because the constant definition yields none.
    ASSERT_EQ(attrs.size(), 2u);
    // Each value starts from the definition's default, here "" and "inv".
    EXPECT_EQ(attrs[0]->TextString(), "");
    EXPECT_EQ(attrs[1]->TextString(), "inv");
    // The offset (1.25, 9) turned a quarter counterclockwise becomes (-9, 1.25). Added to (100,
    // 200), this gives (91, 201.25).
    ExpectPoint(attrs[0]->InsertionPoint(), 100 - 9, 200 + 1.25);  // turned a quarter about the insertion point
    EXPECT_NEAR(attrs[0]->Rotation(), kHalfPi, 1e-12);
    EXPECT_EQ(attrs[0]->Layer(), "Crossing Point Annotation Text");
    // Late-bound, GetAttributes is an array of objects.
    Variant arr = vb::CallByName(ref, "GetAttributes", com::CallType::Method);
    // An upper bound of 1 matches the two attributes.
    EXPECT_EQ(arr.Array().UBound(), 1);
    EXPECT_EQ(ErrorOf([&] { doc->ModelSpace()->InsertBlock({0, 0, 0}, "Nope", 1, 1, 1, 0); }),
              ErrorCode::UndefinedBlock);
    // A definition cannot hold a reference to itself.
    EXPECT_EQ(ErrorOf([&] { def->InsertBlock({0, 0, 0}, "Fluvamap_CrossingAnno_S1", 1, 1, 1, 0); }),
              ErrorCode::InvalidInput);
    auto bare = doc->Blocks()->Add({0, 0, 0}, "Bare");
    bare->AddPoint({0, 0, 0});
    EXPECT_TRUE(doc->ModelSpace()->InsertBlock({0, 0, 0}, "Bare", 1, 1, 1, 0)->GetAttributes().empty());
}

TEST(AcadBlocks, MovingTurningHidingAndErasingAReferenceCarriesItsAttributes) {
    auto doc = acad::NewDrawing();
    auto def = doc->Blocks()->Add({0, 0, 0}, "Label");
    // The attribute sits 2 units above the definition's base point.
    def->AddAttribute(1, 0, "Attribute 1", {0, 2, 0}, "Attribute 1", "");
    auto ref = doc->ModelSpace()->InsertBlock({10, 10, 0}, "Label", 1, 1, 1, 0);
    auto attr = ref->GetAttributes().at(0);
    ref->SetInsertionPoint({20, 15, 0});
    // The offset (0,2) follows the new insertion point (20,15).
    ExpectPoint(attr->InsertionPoint(), 20, 17);
    ref->SetRotation(kHalfPi);
    // A quarter turn maps (0,2) to (-2,0), so the attribute moves to (18,15).
    ExpectPoint(attr->InsertionPoint(), 18, 15);
    ref->Move({0, 0, 0}, {1, 1, 0});
    // Move shifts everything by the displacement (1,1).
    ExpectPoint(attr->InsertionPoint(), 19, 16);
    ref->Rotate({0, 0, 0}, -kHalfPi);
    EXPECT_NEAR(ref->Rotation(), 0, 1e-12);
    // A turn of -90° about the origin maps (x,y) to (y,-x), so (19,16) becomes (16,-19). The
    // reference's rotation drops from a quarter turn to 0.
    ExpectPoint(attr->InsertionPoint(), 16, -19);
    ref->SetVisible(false);
    EXPECT_FALSE(attr->Visible());

    // The copy gets its own attribute objects with fresh ids, not shared ones.
    auto copy = std::static_pointer_cast<acad::AcadBlockReference>(ref->Copy());
    EXPECT_NE(copy->ObjectID(), ref->ObjectID());
    auto copiedAttr = copy->GetAttributes().at(0);
    EXPECT_NE(copiedAttr, attr);
    EXPECT_NE(copiedAttr->ObjectID(), attr->ObjectID());

    int32_t attrId = attr->ObjectID();
    // Deleting a reference erases its attributes but leaves those of its copy.
    ref->Delete();
    EXPECT_TRUE(attr->Erased());
    EXPECT_EQ(ErrorOf([&] { doc->ObjectIdToObject(attrId); }), ErrorCode::ObjectNotFound);
    EXPECT_FALSE(copiedAttr->Erased());
}

TEST(AcadEntities, CopyCarriesExtendedDataWithANewIdentifier) {
    auto doc = acad::NewDrawing();
    auto pipe = doc->ModelSpace()->AddLightWeightPolyline({0, 0, 10, 0, 10, 5});
    // Writes the text record through the support helper. XDataTexts reads it back under the
    // "Fluvamap" application name.
    testing_support::SetTextRecord(*pipe, {"Pipe;Main;P-1"});
    auto copy = std::static_pointer_cast<acad::AcadLWPolyline>(pipe->Copy());
    // Moving the copy must leave the original's coordinates unchanged.
    copy->Move({0, 0, 0}, {0, 100, 0});
    EXPECT_NE(copy->ObjectID(), pipe->ObjectID());
    EXPECT_EQ(copy->XDataTexts("Fluvamap"), std::vector<std::string>{"Pipe;Main;P-1"});
    EXPECT_EQ(copy->Coordinates(), (std::vector<double>{0, 100, 10, 100, 10, 105}));
    EXPECT_EQ(pipe->Coordinates(), (std::vector<double>{0, 0, 10, 0, 10, 5}));
    // Mirroring about the line through (0,0) and (0,1) negates x. It returns a new polyline and
    // keeps the original.
    auto mirrored = std::static_pointer_cast<acad::AcadLWPolyline>(pipe->Mirror({0, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(mirrored->Coordinates(), (std::vector<double>{0, 0, -10, 0, -10, 5}));
    // The original, the copy and the mirror give three entities.
    EXPECT_EQ(doc->ModelSpace()->Count(), 3);
}

TEST(AcadEntities, PolylineVerticesLengthsAndWidths) {
    auto doc = acad::NewDrawing();
    auto pl = doc->ModelSpace()->AddLightWeightPolyline({0, 0, 3, 4, 3, 10});
    // The segments measure 5 (a 3-4-5 triangle) plus 6, for a total of 11.
    EXPECT_DOUBLE_EQ(pl->Length(), 11);
    EXPECT_EQ(pl->Coordinate(1), (std::array<double, 2>{3, 4}));
    // Moving vertex 2 to (3,14) makes the second segment 10 long, for a total of 15.
    pl->SetCoordinate(2, {3, 14});
    EXPECT_DOUBLE_EQ(pl->Length(), 15);
    // A bulge of 1 on segment 1 bows its 10-unit chord into a half circle of length 5π.
    pl->SetBulge(1, 1.0);  // a half circle of diameter 10
    EXPECT_NEAR(pl->Length(), 5 + 5 * M_PI, 1e-9);
    pl->SetWidth(0, 0, 2);
    // The -1 sentinels show that GetWidth writes both outputs.
    double s = -1, e = -1;
    pl->GetWidth(0, s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 2);
    // With three vertices, index 3 is out of range.
    EXPECT_EQ(ErrorOf([&] { pl->Coordinate(3); }), ErrorCode::InvalidInput);
    // An odd count of numbers cannot form x,y pairs.
    EXPECT_EQ(ErrorOf([&] { pl->SetCoordinates({1, 2, 3}); }), ErrorCode::InvalidInput);
    // A single vertex is rejected.
    EXPECT_EQ(ErrorOf([&] { doc->ModelSpace()->AddLightWeightPolyline({1, 2}); }), ErrorCode::InvalidInput);
    auto line = doc->ModelSpace()->AddLine({0, 0, 0}, {3, 4, 12});
    // The length is sqrt(9 + 16 + 144) = 13, so z counts.
    EXPECT_DOUBLE_EQ(line->Length(), 13) << "a line's length is measured in space";
    EXPECT_EQ(line->ObjectName(), "AcDbLine");
    EXPECT_EQ(pl->ObjectName(), "AcDbPolyline");
}

TEST(AcadEntities, IntersectWithReportsPointsInTheCallersSegmentOrder) {
    auto doc = acad::NewDrawing();
    auto ms = doc->ModelSpace();
    auto pipe = ms->AddLightWeightPolyline({0, 0, 10, 0, 10, 10});
    auto other = ms->AddLine({0, -5, 0}, {15, 10, 0});  // crosses the first segment at x 5, the second at y 5
    // Option 0 is accepted and option 1 is rejected below. Each point takes three doubles.
    Variant pts = pipe->IntersectWith(other, 0);
    std::vector<double> flat = pts.Array().ToDoubles();
    // The points are (5,0) on the first segment, then (10,5) on the second, following y = x - 5.
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_NEAR(flat[0], 5, 1e-12);
    EXPECT_NEAR(flat[1], 0, 1e-12);
    EXPECT_NEAR(flat[3], 10, 1e-12);
    EXPECT_NEAR(flat[4], 5, 1e-12);
    // This line follows y = x - 10 and touches both segments only at (10,0). That point is
    // reported once.
    auto corner = ms->AddLine({9, -1, 0}, {11, 1, 0});  // meets both segments at their shared vertex
    auto far = ms->AddLine({100, 100, 0}, {101, 101, 0});
    // With no crossing, the result is an empty array with an upper bound of -1.
    EXPECT_EQ(pipe->IntersectWith(far, 0).Array().UBound(), -1);
    EXPECT_EQ(ErrorOf([&] { pipe->IntersectWith(far, 1); }), ErrorCode::InvalidInput);
    auto circle = ms->AddCircle({0, 0, 0}, 1);
    // Intersection with a circle is not supported and raises NotApplicable.
    EXPECT_EQ(ErrorOf([&] { pipe->IntersectWith(circle, 0); }), ErrorCode::NotApplicable);
    std::vector<double> c = pipe->IntersectWith(corner, 0).Array().ToDoubles();
    EXPECT_EQ(c.size(), 3u);
}

TEST(AcadEntities, TextsArePlacedByTheirAlignmentAndMeasured) {
    auto doc = acad::NewDrawing();
    auto ms = doc->ModelSpace();
    auto text = ms->AddText("DATUM", {0, 0, 0}, 2);
    Point3 lo, hi;
    text->GetBoundingBox(lo, hi);
    ExpectPoint(lo, 0, 0);
    // The five characters at height 2 span 10 units, so each character is as wide as the text is
    // high.
    ExpectPoint(hi, 10, 2);
    text->SetAlignment(10);  // keeps the text in place
    ExpectPoint(text->InsertionPoint(), 0, 0);
    // The alignment point lands at the box centre (5,1).
    ExpectPoint(text->TextAlignmentPoint(), 5, 1);
    text->SetTextAlignmentPoint({50, 50, 0});
    text->GetBoundingBox(lo, hi);
    // Moving the alignment point to (50,50) recentres the 10×2 box there.
    ExpectPoint(lo, 45, 49);
    ExpectPoint(hi, 55, 51);
    doc->TextStyles()->Add("Narrow")->SetWidth(0.5);
    text->SetStyleName("narrow");
    // The style is found without regard to case, and its stored spelling is kept.
    EXPECT_EQ(text->StyleName(), "Narrow");
    text->GetBoundingBox(lo, hi);
    // A width factor of 0.5 halves the width to 5 about x 50, giving 47.5 to 52.5.
    ExpectPoint(lo, 47.5, 49);
    EXPECT_EQ(ErrorOf([&] { text->SetStyleName("Missing"); }), ErrorCode::KeyNotFound);
    EXPECT_EQ(ErrorOf([&] { text->SetAlignment(4); }), ErrorCode::InvalidInput);
    // A text of height zero is rejected, and so is an attribute of height zero.
    EXPECT_EQ(ErrorOf([&] { ms->AddText("x", {0, 0, 0}, 0); }), ErrorCode::InvalidInput);
    EXPECT_EQ(ErrorOf([&] { doc->Blocks()->Add({0, 0, 0}, "B")->AddAttribute(0, 0, "", {0, 0, 0}, "", ""); }),
              ErrorCode::InvalidInput);
    // New texts take the active text style.
    doc->SetActiveTextStyle(doc->TextStyles()->Item("Narrow"));
    // The active text style applies only to texts created after it is set.
    EXPECT_EQ(ms->AddText("y", {0, 0, 0}, 1)->StyleName(), "Narrow");
}

TEST(AcadEntities, BlockReferenceExtentsCoverItsContentAsPlaced) {
    auto doc = acad::NewDrawing();
    auto def = doc->Blocks()->Add({0, 0, 0}, "Fluvamap_Profile_Main_P1");
    def->AddLine({0, 0, 0}, {100, 0, 0});
    def->AddLightWeightPolyline({0, 0, 0, 40});
    // The ellipse has a 10-unit major radius and a ratio of 0.5, so it spans x 40 to 60 and y 15
    // to 25, inside the line and polyline.
    def->AddEllipse({50, 20, 0}, {10, 0, 0}, 0.5);
    auto ref = doc->ModelSpace()->InsertBlock({1000, 500, 0}, "Fluvamap_Profile_Main_P1", 1, 1, 1, 0);
    Point3 lo, hi;
    ref->GetBoundingBox(lo, hi);
    ExpectPoint(lo, 1000, 500);
    // The content spans (0,0) to (100,40), offset by the insertion point.
    ExpectPoint(hi, 1100, 540);
    ref->SetRotation(kHalfPi);
    ref->GetBoundingBox(lo, hi);
    // A quarter turn maps (x,y) to (-y,x), giving x from -40 to 0 and y from 0 to 100 before the
    // offset.
    ExpectPoint(lo, 960, 500);
    ExpectPoint(hi, 1000, 600);
    auto empty = doc->Blocks()->Add({0, 0, 0}, "Empty");
    auto emptyRef = doc->ModelSpace()->InsertBlock({0, 0, 0}, "Empty", 1, 1, 1, 0);
    // An empty definition has no extents, so the call raises InvalidInput.
    EXPECT_EQ(ErrorOf([&] { emptyRef->GetBoundingBox(lo, hi); }), ErrorCode::InvalidInput);
    // A ratio above 1 is rejected.
    EXPECT_EQ(ErrorOf([&] { def->AddEllipse({0, 0, 0}, {1, 0, 0}, 2); }), ErrorCode::InvalidInput);
}

TEST(AcadEntities, LateBoundMembersFollowTheEntityKind) {
    auto doc = acad::NewDrawing();
    auto ms = doc->ModelSpace();
    doc->Blocks()->Add({0, 0, 0}, "Fluvamap_Node")->AddCircle({0, 0, 0}, 0.5);
    auto node = ms->InsertBlock({3, 4, 0}, "Fluvamap_Node", 1, 1, 1, 0);
    auto pipe = ms->AddLightWeightPolyline({0, 0, 3, 4});
    // A point property is returned as an array of three doubles.
    EXPECT_EQ(vb::CallByName(node, "InsertionPoint", com::CallType::Get).Array().ToDoubles(),
              (std::vector<double>{3, 4, 0}));
    EXPECT_EQ(vb::CallByName(pipe, "Length", com::CallType::Get), Variant(5.0));
    EXPECT_EQ(vb::CallByName(pipe, "Coordinates", com::CallType::Get).Array().ToDoubles(),
              (std::vector<double>{0, 0, 3, 4}));
    // Asking an entity for a property of another kind raises NotApplicable. Collections also lack
    // GetXData.
    EXPECT_EQ(ErrorOf([&] { vb::CallByName(pipe, "InsertionPoint", com::CallType::Get); }), ErrorCode::NotApplicable);
    EXPECT_EQ(ErrorOf([&] { vb::CallByName(node, "Length", com::CallType::Get); }), ErrorCode::NotApplicable);
    EXPECT_EQ(ErrorOf([&] { vb::CallByName(doc->Layers(), "GetXData", com::CallType::Method, "Fluvamap"); }),
              ErrorCode::NotApplicable);
    // Let with a three-double array sets the point.
    vb::CallByName(node, "InsertionPoint", com::CallType::Let, Variant(com::SafeArray::FromDoubles({7, 8, 0})));
    ExpectPoint(node->InsertionPoint(), 7, 8);
    EXPECT_EQ(ErrorOf([&] {
                  // A two-element point is rejected.
                  vb::CallByName(node, "InsertionPoint", com::CallType::Let, Variant(com::SafeArray::FromDoubles({7, 8})));
              }),
              ErrorCode::InvalidInput);
}

}  // namespace
