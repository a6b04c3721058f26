// Wrappers of the common controls: track bar, progress bar, up-down, tab
// control and page control, status bar and tree view.
// Their values live in the control as well as in the window, so a window
// that is re-created shows the same range and position.
#pragma once

struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;

#include <memory>
#include <vector>

#include "classlib/Controls.h"

// The names of these enumerators, and of the tab and sort-type enums below, are listed by the
// TESS_ENUM_NAMES lines at the end of this header in declaration order.
enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };
enum TProgressBarOrientation { pbHorizontal, pbVertical };
enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };

// A slider whose range and position live in min_, max_ and pos_ as well as in the window. The
// setters of these three all call SetParams with the two unchanged values taken from the fields:
// with min 0 and max 10, SetMax(5) calls SetParams(pos_, 0, 5).
class TTrackBar : public TWinControl {
  TESS_CLASS(TTrackBar, TWinControl)
 public:
  explicit TTrackBar(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  int Min() const { return min_; }
  void SetMin(int v) { SetParams(pos_, v, max_); }
  int Max() const { return max_; }
  void SetMax(int v) { SetParams(pos_, min_, v); }
  // The thumb position (read from the window when it exists).
  int Position() const;
  void SetPosition(int v) { SetParams(v, min_, max_); }
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v);
  int LineSize() const { return lineSize_; }
  void SetLineSize(int v);
  TTrackBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TTrackBarOrientation v);
  TTickStyle TickStyle() const { return tickStyle_; }
  void SetTickStyle(TTickStyle v);
  TTickMark TickMarks() const { return tickMarks_; }
  void SetTickMarks(TTickMark v);
  TNotifyEvent OnChange;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void Changed();
  // Arguments are position, minimum, maximum, in that order; TProgressBar's SetParams takes only
  // minimum and maximum.
  void SetParams(int pos, int min, int max);

 private:
  // A new bar has range 0..10 at position 0, page size 2 and line size 1.
  int min_ = 0, max_ = 10, pos_ = 0, pageSize_ = 2, lineSize_ = 1;
  TTrackBarOrientation orientation_ = trHorizontal;
  TTickStyle tickStyle_ = tsAuto;
  TTickMark tickMarks_ = tmBottomRight;
};

// Min and Max go through SetParams together; position and step have their own out-of-line setters.
class TProgressBar : public TWinControl {
  TESS_CLASS(TProgressBar, TWinControl)
 public:
  explicit TProgressBar(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  int Min() const { return min_; }
  void SetMin(int v) { SetParams(v, max_); }
  int Max() const { return max_; }
  void SetMax(int v) { SetParams(min_, v); }
  int Position() const;
  void SetPosition(int v);
  int Step() const { return step_; }
  void SetStep(int v);
  void StepIt();
  void StepBy(int delta);
  TProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TProgressBarOrientation v);
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool v);

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // Takes minimum then maximum; the position is not part of it.
  void SetParams(int min, int max);

 private:
  // A new bar has range 0..100 at position 0 and steps by 10.
  int min_ = 0, max_ = 100, pos_ = 0, step_ = 10;
  TProgressBarOrientation orientation_ = pbHorizontal;
  bool smooth_ = false;
};

using TUDClickEvent = TEvent<void(TObject* sender, TUDBtnType button)>;
using TUDChangingEvent = TEvent<void(TObject* sender, bool& allowChange)>;

// Unlike the track and progress bars, each of Min and Max has its own out-of-line setter.
class TUpDown : public TWinControl {
  TESS_CLASS(TUpDown, TWinControl)
 public:
  explicit TUpDown(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Position() const;
  void SetPosition(int v);
  int Increment() const { return increment_; }
  void SetIncrement(int v);
  bool Wrap() const { return wrap_; }
  void SetWrap(bool v);
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation v);
  // The buddy window whose text shows the position.
  void SetAssociate(TWinControl* c);
  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notification(TComponent* c, TOperation op) override;

 private:
  int min_ = 0, max_ = 100, pos_ = 0, increment_ = 1;
  bool wrap_ = false;
  TUDOrientation orientation_ = udVertical;
  // A non-owning pointer, nullptr until SetAssociate is called.
  TWinControl* associate_ = nullptr;
};

// ---------------------------------------------------------------- tabs

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
using TTabChangingEvent = TEvent<void(TObject* sender, bool& allowChange)>;

// Declared ahead because TTabStrings holds a pointer to it.
class TCustomTabControl;

// The tab texts of a tab control, kept in the window (item data: objects).
class TTabStrings : public TStrings {
  TESS_CLASS(TTabStrings, TStrings)
 public:
  // owner_ is never owned; the strings are only a view onto the owner's tabs.
  explicit TTabStrings(TCustomTabControl* owner) : owner_(owner) {}
  AnsiString Get(int index) const override;
  int GetCount() const override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  void Put(int index, const AnsiString& s) override;
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;

 private:
  HWND Wnd() const;
  TCustomTabControl* owner_;
};

class TCustomTabControl : public TWinControl {
  TESS_CLASS(TCustomTabControl, TWinControl)
 public:
  explicit TCustomTabControl(TComponent* owner);
  ~TCustomTabControl() override;
  static void DeclareProperties(TPropertyList& p);
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle v);
  TTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(TTabPosition v);
  // The client area below (beside) the tabs, where pages go.
  RECT DisplayRect();
  int TabIndexValue() const;
  void SetTabIndexValue(int v);
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void AlignControls(TControl* control, RECT& rect) override;
  virtual bool CanChange();
  virtual void Change();
  // TTabControl's Tabs and SetTabs use it with no null check, so it must be set for as long as the
  // control exists.
  std::unique_ptr<TTabStrings> tabs_;
  // One text and object pair per tab, the same two values TTabStrings serves through Get and
  // GetObject; parkedIndex_ starts at -1, meaning no tab.
  std::vector<std::pair<AnsiString, TObject*>> parkedTabs_;
  int parkedIndex_ = -1;
  bool parked_ = false;
  TTabStyle style_ = tsTabs;
  TTabPosition tabPosition_ = tpTop;
  // Lets TTabStrings reach the protected state of its owner.
  friend class TTabStrings;
};

// Exposes the owned tab strings; SetTabs copies s in with Assign and does not take the pointer, so
// the caller still owns s.
class TTabControl : public TCustomTabControl {
  TESS_CLASS(TTabControl, TCustomTabControl)
 public:
  explicit TTabControl(TComponent* owner) : TCustomTabControl(owner) {}
  static void DeclareProperties(TPropertyList& p);
  TStrings* Tabs() const { return tabs_.get(); }
  void SetTabs(TStrings* s) { tabs_->Assign(s); }
  int TabIndex() const { return TabIndexValue(); }
  void SetTabIndex(int v) { SetTabIndexValue(v); }
};

class TPageControl;

// One page of a TPageControl; the friend declaration lets the page control set pageControl_ and
// tabVisible_ directly.
class TTabSheet : public TWinControl {
  TESS_CLASS(TTabSheet, TWinControl)
 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  static void DeclareProperties(TPropertyList& p);
  // Read from a form stream inside a page control: one of its pages.
  void SetParentComponent(TComponent* parent) override;
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* p);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  int PageIndex() const;
  // The tab of this sheet among the visible tabs, -1 when its tab is hidden.
  int TabIndex() const;
  void WndProc(TMessage& m) override;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  // A new sheet shows its tab.
  bool tabVisible_ = true;
};

// Keeps its sheets in pages_ in page order; sheets join and leave through the private InsertPage
// and RemovePage, which TTabSheet reaches through the friend declaration. activePage_ is nullptr
// when no page is active.
class TPageControl : public TCustomTabControl {
  TESS_CLASS(TPageControl, TCustomTabControl)
 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;
  static void DeclareProperties(TPropertyList& p);
  // Counts every page in pages_.
  int PageCount() const { return int(pages_.size()); }
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int v);
  TTabSheet* FindNextPage(TTabSheet* cur, bool goForward, bool checkTabVisible) const;
  void SelectNextPage(bool goForward);

 protected:
  void Change() override;
  void CreateWnd() override;
  void AlignControls(TControl* control, RECT& rect) override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* p);
  void RemovePage(TTabSheet* p);
  void UpdateTabs();
  void ShowActive();
  // Non-owning pointers to the sheets, in page order.
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};

// ---------------------------------------------------------------- status bar

class TStatusPanel : public TCollectionItem {
  TESS_CLASS(TStatusPanel, TCollectionItem)
 public:
  explicit TStatusPanel(TCollection* c) : TCollectionItem(c) {}
  static void DeclareProperties(TPropertyList& p);
  AnsiString Text() const { return text_; }
  void SetText(const AnsiString& v) { text_ = v; Changed(false); }
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; Changed(true); }

 private:
  AnsiString text_;
  int width_ = 50;
};

class TStatusBar;

// A collection whose item class is TStatusPanel, passed to the base as the class it creates, which
// is why Items can cast with static_cast.
class TStatusPanels : public TCollection {
  TESS_CLASS(TStatusPanels, TCollection)
 public:
  explicit TStatusPanels(TStatusBar* bar) : TCollection(TStatusPanel::StaticClass()), bar_(bar) {}
  // The bar hears of the new panel once it is whole.
  TStatusPanel* Add() {
    BeginUpdate();
    auto* p = static_cast<TStatusPanel*>(TCollection::Add());
    EndUpdate();
    return p;
  }
  TStatusPanel* Items(int i) const { return static_cast<TStatusPanel*>(TCollection::Items(i)); }

 protected:
  void Update(TCollectionItem* item) override;

 private:
  // Back pointer to the bar that owns this collection; not owned.
  TStatusBar* bar_;
};

// Owns its panel collection through panels_ for its whole life; Panels hands out the pointer
// without giving up ownership.
class TStatusBar : public TWinControl {
  TESS_CLASS(TStatusBar, TWinControl)
 public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;
  static void DeclareProperties(TPropertyList& p);
  TStatusPanels* Panels() const { return panels_.get(); }
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  AnsiString SimpleText() const { return simpleText_; }
  void SetSimpleText(const AnsiString& v);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool v);
  // Shows the application's hints (hint actions) in the first panel, or
  // as the simple text.
  bool AutoHint() const { return autoHint_; }
  void SetAutoHint(bool v) { autoHint_ = v; }
  void WndProc(TMessage& m) override;
  // Sends the panels to the window.
  void UpdatePanels();

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;

 private:
  std::unique_ptr<TStatusPanels> panels_;
  // A new bar shows panels, not simple text, has a size grip, and does not show hints.
  bool simplePanel_ = false, sizeGrip_ = true, autoHint_ = false;
  AnsiString simpleText_;
};

// ---------------------------------------------------------------- tree view

class TTreeNodes;
class TCustomTreeView;

// A tree node that mirrors the window's item: text, images, data and child links are held here,
// and item_ is the window's item handle. parent_ and owner_ are set by TTreeNodes through the
// friend declaration.
class TTreeNode : public TPersistent {
  TESS_CLASS(TTreeNode, TPersistent)
 public:
  TTreeNode() = default;
  ~TTreeNode() override;
  AnsiString Text() const { return text_; }
  void SetText(const AnsiString& v);
  void* Data() const { return data_; }
  void SetData(void* v) { data_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; }
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int v) { selectedIndex_ = v; }
  // The state image and overlay image of the node (-1: none).
  int StateIndex() const { return stateIndex_; }
  void SetStateIndex(int v) { stateIndex_ = v; }
  int OverlayIndex() const { return overlayIndex_; }
  void SetOverlayIndex(int v) { overlayIndex_ = v; }
  TTreeNode* Parent() const { return parent_; }
  // Count and HasChildren read children_, not the window.
  int Count() const { return int(children_.size()); }
  TTreeNode* Item(int index) const;
  bool HasChildren() const { return !children_.empty(); }
  int Index() const;
  int Level() const;
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in tree order (depth first).
  TTreeNode* GetNext() const;
  bool Expanded() const;
  void SetExpanded(bool v);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool v);
  void EditText();
  void Delete();
  HTREEITEM ItemId() const { return item_; }
  TTreeNodes* Owner() const { return owner_; }
  TCustomTreeView* TreeView() const;

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  AnsiString text_;
  void* data_ = nullptr;
  // All four image indexes start at -1.
  int imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1, overlayIndex_ = -1;
  bool expanded_ = false;
  TTreeNode* parent_ = nullptr;
  std::vector<TTreeNode*> children_;
  TTreeNodes* owner_ = nullptr;
  // nullptr as constructed.
  HTREEITEM item_ = nullptr;
};

// Holds the root nodes in roots_; a node's children sit in its own children_, and SiblingsOf picks
// the right list. updateCount_ counts open BeginUpdate calls.
class TTreeNodes : public TPersistent {
  TESS_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}
  ~TTreeNodes() override;
  // A new last child of parent (a new root node when parent is nullptr).
  TTreeNode* AddChild(TTreeNode* parent, const AnsiString& s);
  TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& s, void* data);
  // A new last sibling of sibling (a new root node when sibling is nullptr).
  TTreeNode* Add(TTreeNode* sibling, const AnsiString& s);
  TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& s, void* data);
  // A new node just before sibling.
  TTreeNode* Insert(TTreeNode* sibling, const AnsiString& s);
  void Delete(TTreeNode* node);
  void Clear();
  int Count() const;
  // The node with this index in tree order.
  TTreeNode* Item(int index) const;
  // The first root node, nullptr for an empty tree.
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  TTreeNode* GetNode(HTREEITEM item) const;
  TCustomTreeView* Owner() const { return owner_; }
  void BeginUpdate();
  void EndUpdate();
  // In a form stream the nodes are the binary property "Data": text, image
  // indexes and expanded state of every node, children after their parent.
  void DefineProperties(TFiler& filer) override;

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  void WriteNodes(TStream& s) const;
  void ReadNodes(TStream& s);
  TTreeNode* InternalAdd(TTreeNode* parent, int index, const AnsiString& s, void* data);
  // A nullptr parent selects roots_, so adding a root and adding a child go through the same code.
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
  void InsertIntoWindow(TTreeNode* node);
  TCustomTreeView* owner_;
  std::vector<TTreeNode*> roots_;
  int updateCount_ = 0;
};

using TTVChangedEvent = TEvent<void(TObject* sender, TTreeNode* node)>;
using TTVEditingEvent = TEvent<void(TObject* sender, TTreeNode* node, bool& allowEdit)>;
using TTVEditedEvent = TEvent<void(TObject* sender, TTreeNode* node, AnsiString& s)>;
using TTVExpandedEvent = TEvent<void(TObject* sender, TTreeNode* node)>;
using TTVCompareEvent = TEvent<void(TObject* sender, TTreeNode* a, TTreeNode* b, int data, int& compare)>;
using TTVCreateNodeClassEvent = TEvent<void(TObject* sender, TClass& nodeClass)>;
enum TSortType { stNone, stData, stText, stBoth };

// Owns its node collection through items_; ReplaceNodes swaps in another, and CreateNode is the
// virtual hook for new nodes.
class TCustomTreeView : public TWinControl {
  TESS_CLASS(TCustomTreeView, TWinControl)
 public:
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;
  static void DeclareProperties(TPropertyList& p);
  TTreeNodes* Items() const { return items_.get(); }
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  TTreeNode* GetNodeAt(int x, int y) const;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  bool ShowLines() const { return showLines_; }
  void SetShowLines(bool v);
  bool ShowButtons() const { return showButtons_; }
  void SetShowButtons(bool v);
  bool ShowRoot() const { return showRoot_; }
  void SetShowRoot(bool v);
  TSortType SortType() const { return sortType_; }
  void SetSortType(TSortType v);
  // Sorts the nodes by text (OnCompare decides when assigned).
  void AlphaSort(bool recurse = true);
  void FullCollapse();
  bool IsEditing() const;

  TTVChangedEvent OnChange;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TTVExpandedEvent OnExpanded;
  TTVExpandedEvent OnCollapsed;
  TTVCompareEvent OnCompare;
  TTVCreateNodeClassEvent OnCreateNodeClass;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual TTreeNode* CreateNode();
  virtual bool CanEdit(TTreeNode* node);
  // Sort order of two nodes: OnCompare when assigned, else their texts.
  virtual int CompareNodes(TTreeNode* a, TTreeNode* b);
  // The text a node shows: the window asks for it (callback text) in the
  // character set of its notifications.
  virtual void AnswerDispInfo(NMHDR* hdr);
  // Puts another node collection in place of the empty one made by the
  // constructor (node collections of derived tree views).
  void ReplaceNodes(TTreeNodes* nodes);
  // Receives a sibling list itself (roots_ or a node's children_) by reference.
  void SortSiblings(std::vector<TTreeNode*>& list, bool recurse);

 private:
  friend class TTreeNodes;
  friend class TTreeNode;
  TTreeNode* NodeFromItem(HTREEITEM item) const;
  std::unique_ptr<TTreeNodes> items_;
  bool readOnly_ = false, showLines_ = true, showButtons_ = true, showRoot_ = true;
  TSortType sortType_ = stNone;
  TTreeNode* parkedSelection_ = nullptr;
};

// The concrete tree view with nothing added to TCustomTreeView.
class TTreeView : public TCustomTreeView {
  TESS_CLASS(TTreeView, TCustomTreeView)
 public:
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

// Each list gives the text name of each enumerator in declaration order, so a value added to one
// of the enums needs its name added at the same position.
TESS_ENUM_NAMES(TTabStyle, "tsTabs", "tsButtons", "tsFlatButtons");
TESS_ENUM_NAMES(TTabPosition, "tpTop", "tpBottom", "tpLeft", "tpRight");
TESS_ENUM_NAMES(TSortType, "stNone", "stData", "stText", "stBoth");

TESS_ENUM_NAMES(TTrackBarOrientation, "trHorizontal", "trVertical");
TESS_ENUM_NAMES(TTickStyle, "tsNone", "tsAuto", "tsManual");
TESS_ENUM_NAMES(TTickMark, "tmBottomRight", "tmTopLeft", "tmBoth");
TESS_ENUM_NAMES(TProgressBarOrientation, "pbHorizontal", "pbVertical");
TESS_ENUM_NAMES(TUDOrientation, "udHorizontal", "udVertical");
