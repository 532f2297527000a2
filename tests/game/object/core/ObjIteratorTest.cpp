/*
 * Checks two ways of walking registered objects: a filtered list read through cursors, and a map
 * grid searched by area. Both are filled from the manager, so a test registers objects first and
 * then calls SetupAll or SetIteratorFilter before it walks.
 */
#include <gtest/gtest.h>

#include "game/object/ObjTestSupport.h"

using namespace ORV;
using objtest::ManagerTest;

using ObjIteratorTest = ManagerTest;

// A filter of -1 keeps option word 0 alone, objects 0 and 4. A filter of 1 also keeps option word
// 2, object 2.
TEST_F(ObjIteratorTest, OwnerFilterKeepsOptionWordZeroOrFilterPlusOne) {
  const int32_t options[] = {0, 255, 2, 1, 0};
  for (int32_t o : options) ASSERT_GE(m->RegisterObj(Place(0, 0, o), -5), 0);
  m->SetIteratorFilter(-1);
  ASSERT_EQ(m->GetIterator().GetCount(), 2);
  EXPECT_EQ(m->GetIterator().GetAt(0), owned[0].get());
  EXPECT_EQ(m->GetIterator().GetAt(1), owned[4].get());
  m->SetIteratorFilter(1);
  ASSERT_EQ(m->GetIterator().GetCount(), 3);
  EXPECT_EQ(m->GetIterator().GetAt(1), owned[2].get());
  // A versus pilot mission walks everything.
  COrv7PlayMode::Set(false, true, false);
  // The filter is set again because the list is collected during this call.
  m->SetIteratorFilter(1);
  EXPECT_EQ(m->GetIterator().GetCount(), 5);
}

TEST_F(ObjIteratorTest, CursorsWalkIndependentlyAndStopAtTheEnd) {
  for (int i = 0; i < 3; ++i) ASSERT_GE(m->RegisterObj(Place(0, 0), -5), 0);
  const COrv7ObjIterator& it = m->GetIterator();
  COrv7ObjIteratorHandle c1, c2;
  EXPECT_EQ(it.Begin(c1), nullptr);  // registration alone does not collect
  m->SetupAll();
  int nPairs = 0;
  // The position lives in the handle, not in the iterator, so nested walks over three objects give
  // 3 times 3 pairs.
  for (COrv7ObjBase* a = it.Begin(c1); a; a = it.Next(c1))
    for (COrv7ObjBase* b = it.Begin(c2); b; b = it.Next(c2)) ++nPairs;
  EXPECT_EQ(nPairs, 9);
  EXPECT_EQ(it.Next(c1), nullptr);
  EXPECT_EQ(it.Next(c1), nullptr);
  EXPECT_EQ(it.GetAt(2048), nullptr);
  EXPECT_EQ(it.GetAt(-1), nullptr);
}

// 25 cells of 5120 span -64000 to 64000, so -58880 begins cell 1. Values outside go to the border
// cell and NaN to cell 0. An index is the x cell plus 25 times the z cell.
TEST(ObjMapperTest, CellCoordinates) {
  const struct {
    float x;
    int32_t nCell;
  } rows[] = {{64000.0f, 24}, {1.0e9f, 24}, {-64000.0f, 0}, {-1.0e9f, 0}, {-63999.0f, 0}, {-58880.0f, 1},
              {0.0f, 12},     {NAN, 0}};
  for (const auto& r : rows) EXPECT_EQ(COrv7ObjMapper::GetCellCoord(r.x), r.nCell) << r.x;
  EXPECT_EQ(COrv7ObjMapper::GetCellIndex(64000.0f, -58880.0f), 24 + 25);
}

TEST_F(ObjIteratorTest, GridKeepsSlotOrderInACellAndClampsSquares) {
  COrv7ObjBase* b = Place(100, 100);
  COrv7ObjBase* a = Place(200, 200);
  COrv7ObjBase* edge = Place(-64000, -64000);
  a->m_model.m_fRadius = 30.0f;
  ASSERT_EQ(m->RegisterObj(b, 4), 4);
  ASSERT_EQ(m->RegisterObj(a, 2), 2);
  ASSERT_EQ(m->RegisterObj(edge, 9), 9);
  m->SetupAll();
  const COrv7ObjMapper& g = m->GetMapper();
  EXPECT_EQ(g.m_fLargestRadius, 30.0f);
  COrv7ObjMapperIterator it;
  // Both objects lie 50 away on each axis, beyond 10 plus the largest radius 30, yet both are
  // returned: the search yields whole cells and leaves exact distances to the caller.
  it.BeginArea(&g, {150, 0, 150, 1}, 10.0f);
  ASSERT_EQ(it.m_nAreaCount, 2);
  EXPECT_EQ(it.Get(), a);  // slot 2 before slot 4
  it.Next();
  EXPECT_EQ(it.Get(), b);
  it.Next();
  EXPECT_TRUE(it.IsDone());
  // A square wholly outside the grid still returns the border cell's objects.
  it.BeginArea(&g, {-900000, 0, -900000, 1}, 10.0f);
  ASSERT_EQ(it.m_nAreaCount, 1);
  EXPECT_EQ(it.Get(), edge);
  it.BeginNeighbourhood(&g, {-60000, 0, -60000, 1});
  EXPECT_EQ(it.m_nAreaCount, 1);
  it.BeginArea(&g, {30000, 0, 30000, 1}, 10.0f);
  EXPECT_TRUE(it.IsDone());
  EXPECT_EQ(it.Get(), nullptr);
  // Objects spread over several cells come out cell by cell, row by row.
  it.BeginArea(&g, {0, 0, 0, 1}, 70000.0f);
  ASSERT_EQ(it.m_nAreaCount, 3);
  // Slot 9 comes first here because its cell, the grid's first, outranks slot order.
  EXPECT_EQ(it.Get(), edge);
  // Unregistering takes effect in the grid without another SetupAll.
  m->UnregisterObj(a, -1);
  it.BeginArea(&g, {150, 0, 150, 1}, 10.0f);
  ASSERT_EQ(it.m_nAreaCount, 1);
  EXPECT_EQ(it.Get(), b);
}
