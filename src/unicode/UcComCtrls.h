// The wide tree view: nodes with UTF-16 texts (kept beside their ANSI
// texts by the shadow rule), shown by a Unicode tree window that asks the
// control for each node's text, sorted by the wide texts, and streamed in
// the "Utf8Data" form-stream format.
#pragma once

#include "classlib/ComCtrls.h"
#include "platform/controls/commctrl.h"
#include "unicode/UcClasses.h"
#include "unicode/UcControls.h"

class TUcCustomTreeView;
class TUcTreeNodes;

class TUcTreeNode : public TTreeNode {
  TESS_CLASS(TUcTreeNode, TTreeNode)
 public:
  TUcTreeNode() = default;
  WideString Text() const;
  void SetText(const WideString& value);
  TUcTreeNodes* Owner() const;
  // Inherited, then the wide text of a wide source node.
  void Assign(TPersistent* source) override;

 private:
  mutable WideString text_;
};

class TUcTreeNodes : public TTreeNodes {
  TESS_CLASS(TUcTreeNodes, TTreeNodes)
 public:
  explicit TUcTreeNodes(TUcCustomTreeView* owner);
  TUcTreeNode* AddChild(TTreeNode* parent, const WideString& s);
  TUcTreeNode* AddChildObject(TTreeNode* parent, const WideString& s, void* data);
  TUcTreeNode* Add(TTreeNode* sibling, const WideString& s);
  TUcTreeNode* AddObject(TTreeNode* sibling, const WideString& s, void* data);
  TUcTreeNode* GetNodeFromIndex(int index) const;
  TUcTreeNode* Item(int index) const { return GetNodeFromIndex(index); }
  TUcTreeNode* GetNode(HTREEITEM item) const;
  TUcTreeNode* GetFirstNode() const;
  TUcCustomTreeView* Owner() const;
  // A wide source is copied through a "Utf8Data" stream.
  void Assign(TPersistent* source) override;
  // "Utf8Data" after the inherited properties.
  void DefineProperties(TFiler& filer) override;
  void WriteUtf8Data(TStream& s) const;
  // Raises the stream's read error for a record that does not fit.
  void ReadUtf8Data(TStream& s);
  // Whether the nodes differ from those of an ancestor (no ancestor: any).
  bool NeedsWriting(const TUcTreeNodes* ancestor) const;
};

using TUcTVEditedEvent = TEvent<void(TObject* sender, TTreeNode* node, WideString& s)>;

class TUcCustomTreeView : public TCustomTreeView {
  TESS_CLASS(TUcCustomTreeView, TCustomTreeView)
 public:
  explicit TUcCustomTreeView(TComponent* owner);
  ~TUcCustomTreeView() override;
  static void DeclareProperties(TPropertyList& p);
  TUcTreeNodes* Items() const { return static_cast<TUcTreeNodes*>(TCustomTreeView::Items()); }
  void SetItems(TUcTreeNodes* v) { Items()->Assign(v); }
  TUcTreeNode* Selected() const { return static_cast<TUcTreeNode*>(TCustomTreeView::Selected()); }
  TUcTreeNode* GetNodeAt(int x, int y) const { return static_cast<TUcTreeNode*>(TCustomTreeView::GetNodeAt(x, y)); }
  WideString Hint() const { return GetWideControlHint(const_cast<TUcCustomTreeView*>(this)); }
  void SetHint(const WideString& v) { SetWideControlHint(this, v); }
  bool IsHintStored() const { return IsWideHintStored(const_cast<TUcCustomTreeView*>(this)); }
  TUcTVEditedEvent OnEditedW;
  // A label edit ended without a text (Escape).
  TTVChangedEvent OnCancelEdit;
  void WndProc(TMessage& m) override;
  void DefineProperties(TFiler& filer) override;

 protected:
  void CreateWindowHandle(const TCreateParams& p) override;
  TTreeNode* CreateNode() override;
  int CompareNodes(TTreeNode* a, TTreeNode* b) override;
  void AnswerDispInfo(NMHDR* hdr) override;
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  TControlActionLink* NewActionLink() override { return NewWideActionLink(this, inherited::NewActionLink()); }

 private:
  // TTN_NEEDTEXTW of the tree's info tip under common controls that cut
  // long tips: true when answered with the label cut to 79 characters.
  bool AnswerInfoTip(NMTTDISPINFOW& di);
  // The in-place label editor: its keys go through the tree's key events
  // (a character above U+00FF as 255) before the editor gets them.
  LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  void SubclassEditor();
  WNDPROC editInstance_ = nullptr;
  HWND editHandle_ = nullptr;
  WNDPROC editPrevProc_ = nullptr;
};

class TUcTreeView : public TUcCustomTreeView {
  TESS_CLASS(TUcTreeView, TUcCustomTreeView)
 public:
  explicit TUcTreeView(TComponent* owner) : TUcCustomTreeView(owner) {}
};

// Copies text into a buffer of size characters (terminator included),
// never splitting a surrogate pair; nothing when size is 0.
void CopyWideText(const WideString& text, WideChar* buffer, int size);
