// List boxes of every style: items of their own heights measured by
// OnMeasureItem, virtual lists whose texts come from OnData, and items
// drawn by OnDrawItem on the list's canvas.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "classlib/StdCtrls.h"
#include "platform/controls/controls.h"
#include "support/form_test.h"

namespace {

class ListStylesTest : public support::FormTest {
 protected:
  TListBox* MakeList(TListBoxStyle style) {
    auto* list = new TListBox(form);
    list->SetParent(form);
    list->SetBounds(10, 10, 200, 150);
    list->SetStyle(style);
    return list;
  }
};

TEST_F(ListStylesTest, VariableItemsTakeTheHeightsOnMeasureItemGives) {
  TListBox* list = MakeList(lbOwnerDrawVariable);
  std::vector<int> measured;
  list->OnMeasureItem = TMeasureItemEvent::Func([&](TWinControl*, int index, int& height) {
    measured.push_back(index);
    EXPECT_EQ(height, list->ItemHeight());  // starts at the fixed height
    height = 2 + 10 * int(list->Items()->Get(index).size());
  });
  for (const char* s : {"a", "bb", "ccc", "dddd"}) list->Items()->Add(s);
  EXPECT_EQ(measured, (std::vector<int>{0, 1, 2, 3}));
  struct Case { int index, top, height; };
  for (Case c : {Case{0, 0, 12}, Case{1, 12, 22}, Case{2, 34, 32}, Case{3, 66, 42}}) {
    RECT r = list->ItemRect(c.index);
    EXPECT_EQ(r.top, c.top) << c.index;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.index;
  }
  // A click on the third item's area selects it, not the one a fixed height would give.
  ClickAt(list, 20, 40);
  EXPECT_EQ(list->ItemIndex(), 2);
  // An item inserted later is measured with its own index; the rest move down.
  measured.clear();
  list->Items()->Insert(0, "eeeee");
  EXPECT_EQ(measured, (std::vector<int>{0}));
  EXPECT_EQ(list->ItemRect(1).top, 52);
  // Measured heights are kept when the window is re-created.
  list->SetMultiSelect(true);
  EXPECT_EQ(list->ItemRect(4).bottom - list->ItemRect(4).top, 42);
}

TEST_F(ListStylesTest, OwnerDrawnItemsArePaintedByOnDrawItemOnTheCanvas) {
  TListBox* list = MakeList(lbOwnerDrawFixed);
  list->SetItemHeight(20);
  for (const char* s : {"red", "green", "blue"}) list->Items()->Add(s);
  const std::map<std::string, TColor> colours{{"red", clRed}, {"green", clLime}, {"blue", clBlue}};
  std::set<int> drawn;
  bool canvasReady = true;
  list->OnDrawItem = TDrawItemEvent::Func([&](TWinControl*, int index, RECT r, UINT state) {
    drawn.insert(index);
    canvasReady = canvasReady && list->Canvas()->HandleAllocated();
    list->Canvas()->Brush()->SetColor(colours.at(list->Items()->Get(index)));
    list->Canvas()->FillRect(r);
  });
  list->Invalidate();
  EXPECT_EQ(At(list, 50, 10), RGB(255, 0, 0));
  EXPECT_EQ(At(list, 50, 30), RGB(0, 255, 0));
  EXPECT_EQ(At(list, 50, 50), RGB(0, 0, 255));
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
  EXPECT_TRUE(canvasReady);
  EXPECT_FALSE(list->Canvas()->HandleAllocated());  // only while an item is drawn
}

TEST_F(ListStylesTest, VirtualListsAskOnDataForTheirTexts) {
  for (TListBoxStyle style : {lbVirtual, lbVirtualOwnerDraw}) {
    SCOPED_TRACE(style);
    TListBox* list = MakeList(style);
    list->SetItemHeight(16);
    std::set<int> asked;
    list->OnData = TLBGetDataEvent::Func([&](TWinControl*, int index, AnsiString& data) {
      asked.insert(index);
      data = "Lesson " + std::to_string(index);
    });
    list->SetCount(100000);
    EXPECT_EQ(list->Count(), 100000);
    EXPECT_EQ(list->Items()->Count(), 100000);
    EXPECT_EQ(list->Items()->Get(76543), "Lesson 76543");
    EXPECT_THROW(list->Items()->Get(100000), EListError);
    EXPECT_THROW(list->Items()->Add("not kept"), EOutOfResources);

    // Painting asks for the items on view only.
    asked.clear();
    list->SetTopIndex(5000);
    list->Invalidate();
    At(list, 5, 5);
    if (style == lbVirtual) {
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(*asked.begin(), 5000);
      EXPECT_LT(*asked.rbegin(), 5000 + 12);
    }
    // Selecting by a click, and the position survives a new window.
    ClickAt(list, 20, 16 * 3 + 8);
    EXPECT_EQ(list->ItemIndex(), 5003);
    list->SetMultiSelect(true);
    EXPECT_EQ(list->Count(), 100000);
    EXPECT_EQ(list->TopIndex(), 5000);
    EXPECT_EQ(list->ItemIndex(), 5003);
    list->SetCount(3);
    EXPECT_EQ(list->Items()->Count(), 3);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    list->Free();
  }
  // Only virtual lists have a count of their own.
  EXPECT_THROW(MakeList(lbStandard)->SetCount(3), EListError);
}

TEST_F(ListStylesTest, VirtualOwnerDrawLeavesTheItemsToOnDrawItem) {
  TListBox* list = MakeList(lbVirtualOwnerDraw);
  list->SetItemHeight(20);
  list->SetCount(1000);
  list->OnData = TLBGetDataEvent::Func([](TWinControl*, int index, AnsiString& data) { data = std::to_string(index); });
  std::vector<int> drawn;
  list->OnDrawItem = TDrawItemEvent::Func([&](TWinControl*, int index, RECT r, UINT) {
    drawn.push_back(index);
    list->Canvas()->Brush()->SetColor(index % 2 ? clBlack : clYellow);
    list->Canvas()->FillRect(r);
  });
  list->SetTopIndex(10);
  list->Invalidate();
  EXPECT_EQ(At(list, 100, 5), RGB(255, 255, 0));   // item 10
  EXPECT_EQ(At(list, 100, 25), RGB(0, 0, 0));      // item 11
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), 10);
}

}  // namespace
