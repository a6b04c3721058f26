/*
 * Gives the tree view UTF-16 node texts. Each TUcTreeNode keeps its wide text beside the ANSI text
 * of its base node, and SetText updates both. TUcTreeNodes builds nodes with wide texts and
 * streams them as "Utf8Data" records: a 32-bit root count, then one record per node in depth-first
 * order, each record followed by its children. TUcCustomTreeView creates the wide tree window and
 * answers its wide notifications (display text, label edits, long info tips) from the nodes' wide
 * texts. It also subclasses the in-place label editor so that its keys reach the tree's key events
 * first.
 */
#include "unicode/UcComCtrls.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "classlib/Messages.h"
#include "platform/controls/commctrl.h"
#include "platform/win/winapi.h"
#include "unicode/UcActnList.h"
#include "platform/rtl/scope.h"

namespace {

AnsiString ToAnsi(const WideString& s) { return WideToCodePage(s, DefaultCodePage()); }
WideString ToWide(const AnsiString& s) { return CodePageToWide(s, DefaultCodePage()); }

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
// Bytes of a record after its size field and before its text: six 32-bit fields (image, selected,
// state, overlay, data, child count) are 24 bytes, plus one length byte, giving 25.
constexpr int kRecordHead = 25;

// The stored text: the UTF-8 mark and as many whole characters of the text
// as fit into 255 bytes.
std::string StoredText(const WideString& text) {
  // The text is capped at 255 characters first, then shortened one character at a time until the
  // mark plus the UTF-8 bytes fit into 255. For example, 200 characters that each take 3 UTF-8
  // bytes need 3 + 600 bytes; the loop stops at 84 characters, which take 3 + 252 = 255 bytes.
  size_t len = std::min<size_t>(text.size(), 255);
  for (;;) {
    // A cut never leaves half a surrogate pair.
    if (len > 0 && len < text.size() && text[len - 1] >= 0xD800 && text[len - 1] <= 0xDBFF) --len;
    std::string bytes = kUtf8Bom + WideToCodePage(text.substr(0, len), CP_UTF8);
    // The length byte of a record can only hold 255, so a result longer than that is never
    // returned.
    if (bytes.size() <= 255 || len == 0) return bytes.size() <= 255 ? bytes : std::string(kUtf8Bom);
    --len;
  }
}

TUcTreeNode* AsWideNode(TTreeNode* n) { return n ? n->As<TUcTreeNode>() : nullptr; }

}  // namespace

// ================================================================ node

WideString TUcTreeNode::Text() const { return GetSyncedWideString(text_, TTreeNode::Text()); }

// The wide text is stored before the ANSI text, which is converted through the default code page.
// Characters that code page lacks survive only in text_.
void TUcTreeNode::SetText(const WideString& value) {
  text_ = value;
  TTreeNode::SetText(ToAnsi(value));
}

TUcTreeNodes* TUcTreeNode::Owner() const { return static_cast<TUcTreeNodes*>(TTreeNode::Owner()); }

void TUcTreeNode::Assign(TPersistent* source) {
  TTreeNode::Assign(source);
  // The inherited copy carries only the ANSI text, so the wide text of a wide source is set over
  // it.
  if (auto* wide = dynamic_cast<TUcTreeNode*>(source)) SetText(wide->Text());
}

void CopyWideText(const WideString& text, WideChar* buffer, int size) {
  if (!buffer || size <= 0) return;
  // One place is kept for the terminator. With size 80, at most 79 characters are copied, one
  // fewer if the 79th would be a high surrogate.
  size_t len = std::min(text.size(), size_t(size - 1));
  if (len > 0 && len < text.size() && text[len - 1] >= 0xD800 && text[len - 1] <= 0xDBFF) --len;
  std::copy_n(text.data(), len, buffer);
  buffer[len] = 0;
}

// ================================================================ nodes

TUcTreeNodes::TUcTreeNodes(TUcCustomTreeView* owner) : TTreeNodes(owner) {}

TUcCustomTreeView* TUcTreeNodes::Owner() const { return static_cast<TUcCustomTreeView*>(TTreeNodes::Owner()); }

TUcTreeNode* TUcTreeNodes::AddChildObject(TTreeNode* parent, const WideString& s, void* data) {
  // The base node is added with an empty ANSI text, and SetText then fills both texts from the
  // wide one.
  auto* node = AsWideNode(TTreeNodes::AddChildObject(parent, AnsiString(), data));
  node->SetText(s);
  return node;
}

TUcTreeNode* TUcTreeNodes::AddChild(TTreeNode* parent, const WideString& s) { return AddChildObject(parent, s, nullptr); }

TUcTreeNode* TUcTreeNodes::AddObject(TTreeNode* sibling, const WideString& s, void* data) {
  auto* node = AsWideNode(TTreeNodes::AddObject(sibling, AnsiString(), data));
  node->SetText(s);
  return node;
}

TUcTreeNode* TUcTreeNodes::Add(TTreeNode* sibling, const WideString& s) { return AddObject(sibling, s, nullptr); }

TUcTreeNode* TUcTreeNodes::GetNodeFromIndex(int index) const {
  return AsWideNode(TTreeNodes::Item(index));
}

TUcTreeNode* TUcTreeNodes::GetNode(HTREEITEM item) const {
  return AsWideNode(TTreeNodes::GetNode(item));
}

TUcTreeNode* TUcTreeNodes::GetFirstNode() const { return AsWideNode(TTreeNodes::GetFirstNode()); }

void TUcTreeNodes::Assign(TPersistent* source) {
  auto* wide = dynamic_cast<TUcTreeNodes*>(source);
  if (!wide) {
    TTreeNodes::Assign(source);
    return;
  }
  // The source is written to memory and read back from position 0, because ReadUtf8Data reads from
  // the current position.
  TMemoryStream stream;
  wide->WriteUtf8Data(stream);
  stream.SetPosition(0);
  ReadUtf8Data(stream);
  // The stream keeps 32 bits of each node's data; the copy keeps all of it.
  TTreeNode* to = TTreeNodes::GetFirstNode();
  // Both trees are walked in the same GetNext order, which matches because the read rebuilt the
  // same shape. The walk stops at the end of the shorter tree.
  for (TTreeNode* from = wide->TTreeNodes::GetFirstNode(); from && to; from = from->GetNext(), to = to->GetNext())
    to->SetData(from->Data());
}

void TUcTreeNodes::DefineProperties(TFiler& filer) {
  TTreeNodes::DefineProperties(filer);
  auto* ancestor = dynamic_cast<TUcTreeNodes*>(filer.Ancestor());
  // The wide nodes are written only when NeedsWriting finds a difference from the ancestor's nodes
  // (for example an inherited form).
  filer.DefineBinaryProperty(
      "Utf8Data", [this](TStream& s) { ReadUtf8Data(s); }, [this](TStream& s) { WriteUtf8Data(s); },
      NeedsWriting(ancestor));
}

namespace {

// Each record is written in the layout ReadUtf8Data expects. Its size field counts the bytes after
// itself: 25 plus the stored text, so a 10-byte text gives 35.
void WriteNodeRecord(TStream& s, TUcTreeNode* n) {
  std::string text = StoredText(n->Text());
  int32_t size = kRecordHead + int32_t(text.size());
  s.WriteValue<int32_t>(size);
  s.WriteValue<int32_t>(n->ImageIndex());
  s.WriteValue<int32_t>(n->SelectedIndex());
  s.WriteValue<int32_t>(n->StateIndex());
  s.WriteValue<int32_t>(n->OverlayIndex());
  // The stream format keeps a 32-bit data field.
  s.WriteValue<int32_t>(int32_t(reinterpret_cast<intptr_t>(n->Data())));
  s.WriteValue<int32_t>(n->Count());
  s.WriteValue<uint8_t>(uint8_t(text.size()));
  s.WriteBuffer(text.data(), int64_t(text.size()));
  // Children follow their parent's record directly, and the parent's Count tells the reader how
  // many to expect.
  for (int i = 0; i < n->Count(); ++i) WriteNodeRecord(s, static_cast<TUcTreeNode*>(n->Item(i)));
}

int32_t ReadInt(const std::string& rec, size_t at) {
  int32_t v;
  // memcpy reads the four bytes without needing alignment. Callers only ask for offsets up to 20
  // of a record that is at least 25 bytes long.
  std::memcpy(&v, rec.data() + at, 4);
  return v;
}

}  // namespace

void TUcTreeNodes::WriteUtf8Data(TStream& s) const {
  int32_t roots = 0;
  // The root count is written first, so the roots are counted in a separate pass over the sibling
  // chain.
  for (TTreeNode* n = TTreeNodes::GetFirstNode(); n; n = n->GetNextSibling()) ++roots;
  s.WriteValue<int32_t>(roots);
  for (TTreeNode* n = TTreeNodes::GetFirstNode(); n; n = n->GetNextSibling())
    WriteNodeRecord(s, static_cast<TUcTreeNode*>(n));
}

void TUcTreeNodes::ReadUtf8Data(TStream& s) {
  auto left = [&s] { return s.Size() - s.Position(); };
  std::function<void(TUcTreeNode*)> readNode = [&](TUcTreeNode* node) {
    int32_t size = s.ReadValue<int32_t>();
    // A size below the fixed head, or beyond the stream's remaining bytes, rejects the record
    // before any buffer is made.
    if (size < kRecordHead || size > left()) throw EReadError("Invalid property value");
    std::string rec(size_t(size), '\0');
    s.ReadBuffer(rec.data(), size);
    size_t n = static_cast<unsigned char>(rec[24]);
    // The length byte at offset 24 must not claim more text than the record holds.
    if (n > size_t(size - kRecordHead)) throw EReadError("Invalid property value");
    std::string text = rec.substr(kRecordHead, n);
    // Text that starts with the three-byte mark is decoded as UTF-8 after the mark. Any other text
    // is read as default-code-page text.
    if (text.compare(0, 3, kUtf8Bom) == 0) node->SetText(CodePageToWide(text.substr(3), CP_UTF8));
    else node->SetText(ToWide(text));
    node->SetImageIndex(ReadInt(rec, 0));
    node->SetSelectedIndex(ReadInt(rec, 4));
    node->SetStateIndex(ReadInt(rec, 8));
    node->SetOverlayIndex(ReadInt(rec, 12));
    node->SetData(reinterpret_cast<void*>(intptr_t(ReadInt(rec, 16))));
    int32_t children = ReadInt(rec, 20);
    // Each child needs at least its size field and a record head.
    if (children < 0 || int64_t(children) * (4 + kRecordHead) > left()) throw EReadError("Invalid property value");
    // Each child is added with an empty text and filled by its own record, recursing depth-first
    // as WriteNodeRecord wrote it.
    for (int32_t i = 0; i < children; ++i) readNode(AddChild(node, WideString()));
  };
  BeginUpdate();
  // EndUpdate runs even when a read error is thrown part way, leaving the nodes read so far in
  // place.
  rtl::ScopeExit done([&] { EndUpdate(); });
  // Existing nodes are dropped, so the stream replaces the whole tree.
  Clear();
  int32_t roots = s.ReadValue<int32_t>();
  if (roots < 0 || int64_t(roots) * (4 + kRecordHead) > left()) throw EReadError("Invalid property value");
  for (int32_t i = 0; i < roots; ++i) readNode(Add(nullptr, WideString()));
}

bool TUcTreeNodes::NeedsWriting(const TUcTreeNodes* ancestor) const {
  // Without an ancestor, only a non-empty tree is written.
  if (!ancestor) return Count() > 0;
  if (ancestor->Count() != Count()) return true;
  for (int i = 0; i < Count(); ++i) {
    TUcTreeNode* a = GetNodeFromIndex(i);
    TUcTreeNode* b = ancestor->GetNodeFromIndex(i);
    // Nodes are compared by flat index on their wide text and data only, so a change in image or
    // state indices alone is not detected here.
    if (a->Text() != b->Text() || a->Data() != b->Data()) return true;
  }
  return false;
}

// ================================================================ tree view

TUcCustomTreeView::TUcCustomTreeView(TComponent* owner) : TCustomTreeView(owner) {
  // The node list is swapped for the wide one, so nodes the tree creates land in a TUcTreeNodes.
  ReplaceNodes(new TUcTreeNodes(this));
}

TUcCustomTreeView::~TUcCustomTreeView() {
  // The editor's procedure is put back only while its window still exists. EditWndProc clears
  // editHandle_ and editPrevProc_ at WM_NCDESTROY, so a finished edit is skipped.
  if (editHandle_ && IsWindow(editHandle_) && editPrevProc_)
    SetWindowLongPtrW(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editPrevProc_));
  if (editInstance_) FreeObjectInstance(editInstance_);
}

void TUcCustomTreeView::SubclassEditor() {
  HWND edit = reinterpret_cast<HWND>(SendMessageW(WindowHandle(), TVM_GETEDITCONTROL, 0, 0));
  if (!edit) return;
  // The thunk is made once and reused by each later label edit. Only the destructor frees it.
  if (!editInstance_)
    editInstance_ = MakeObjectInstance(
        [this](HWND h, UINT msg, WPARAM w, LPARAM l) { return EditWndProc(h, msg, w, l); }, true);
  editHandle_ = edit;
  // The editor's previous procedure is kept, so EditWndProc can hand messages on and restore it.
  editPrevProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editInstance_)));
}

LRESULT TUcCustomTreeView::EditWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  WNDPROC prev = editPrevProc_;
  if (!prev) return DefWindowProcW(hwnd, msg, w, l);
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = WORD(w);
      // A handler that returns true swallows the key. Otherwise the key it may have changed
      // replaces the one the editor gets.
      if (DoKeyDown(key, KeyboardShiftState())) return 0;
      w = key;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = WORD(w);
      if (DoKeyUp(key, KeyboardShiftState())) return 0;
      w = key;
      break;
    }
    case WM_CHAR: {
      // The key event sees 255 for a character above U+00FF; the editor
      // gets the character itself unless the event changed it.
      WideChar typed = WideChar(w & 0xFFFF);
      char key = typed > 0xFF ? char(0xFF) : char(typed);
      if (DoKeyPress(key)) return 0;
      // Typing U+0416 gives the handler 255. If the handler leaves 255, the editor gets U+0416. If
      // the handler changes it to 'a', the editor gets 'a'.
      w = (typed > 0xFF && uint8_t(key) == 0xFF) ? WPARAM(typed) : WPARAM(uint8_t(key));
      break;
    }
    case CN_KEYDOWN:
    case CN_CHAR:
    case CN_SYSKEYDOWN:
    case CN_SYSCHAR:
      // The tree's control-notification key messages are handled by the tree itself, not by the
      // editor's procedure.
      return Perform(msg, w, l);
    case WM_NCDESTROY:
      // The editor goes at the end of its edit.
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
      editHandle_ = nullptr;
      editPrevProc_ = nullptr;
      return CallWindowProcW(prev, hwnd, msg, w, l);
    default:
      break;
  }
  return CallWindowProcW(prev, hwnd, msg, w, l);
}

void TUcCustomTreeView::DeclareProperties(TPropertyList& p) {
  p.Prop("Items", &TUcCustomTreeView::Items, &TUcCustomTreeView::SetItems);
  // The wide hint is stored only when IsHintStored agrees, which is when no action supplies it.
  p.Prop("Hint", &TUcCustomTreeView::Hint, &TUcCustomTreeView::SetHint).Stored(&TUcCustomTreeView::IsHintStored);
}

void TUcCustomTreeView::CreateWindowHandle(const TCreateParams& p) {
  // The window is created from the wide tree-view class, so the tree sends the W forms of its
  // notifications.
  CreateWideWindowHandle(this, p, WideString(WC_TREEVIEWW));
  // Wide notifications whatever the parent prefers.
  if (UnicodePlatform) SendMessageW(WindowHandle(), CCM_SETUNICODEFORMAT, 1, 0);
}

TTreeNode* TUcCustomTreeView::CreateNode() {
  TClass cls = TUcTreeNode::StaticClass();
  // The event may replace the node class. A null class, or one not derived from TUcTreeNode,
  // raises an error, so every node stays a TUcTreeNode.
  if (OnCreateNodeClass) OnCreateNodeClass(this, cls);
  if (!cls || !cls->InheritsFrom(TUcTreeNode::StaticClass()))
    throw EUcInternalError("Internal Error: OnCreateNodeClass.ItemClass must inherit from TUcTreeNode.");
  return static_cast<TTreeNode*>(cls->Create());
}

int TUcCustomTreeView::CompareNodes(TTreeNode* a, TTreeNode* b) {
  if (OnCompare) return TCustomTreeView::CompareNodes(a, b);
  WideString ta = static_cast<TUcTreeNode*>(a)->Text(), tb = static_cast<TUcTreeNode*>(b)->Text();
  // Without OnCompare, nodes are sorted by lstrcmpW on their wide texts, not by the ANSI texts.
  return lstrcmpW(ta.c_str(), tb.c_str());
}

void TUcCustomTreeView::AnswerDispInfo(NMHDR* hdr) {
  if (hdr->code != TVN_GETDISPINFOW || !UnicodePlatform) {
    TCustomTreeView::AnswerDispInfo(hdr);
    return;
  }
  auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
  if (!(di->item.mask & TVIF_TEXT)) return;
  // The node comes from lParam when the tree supplied it, and otherwise is looked up by the item
  // handle.
  TTreeNode* n = (di->item.mask & TVIF_PARAM) ? reinterpret_cast<TTreeNode*>(di->item.lParam)
                                               : Items()->TTreeNodes::GetNode(di->item.hItem);
  auto* wide = dynamic_cast<TUcTreeNode*>(n);
  if (!wide) return;
  CopyWideText(wide->Text(), di->item.pszText, di->item.cchTextMax);
}

namespace {

// Common controls before 4.71 show at most 79 characters of an info tip.
bool ShortInfoTips() {
  DLLVERSIONINFO v;
  if (CommonControlsGetVersion(&v) != S_OK) return false;
  // A failed version query counts as a newer version, so no tips are cut.
  return v.dwMajorVersion < 4 || (v.dwMajorVersion == 4 && v.dwMinorVersion < 71);
}

}  // namespace

bool TUcCustomTreeView::AnswerInfoTip(NMTTDISPINFOW& di) {
  if (!(di.uFlags & TTF_IDISHWND) || !ShortInfoTips()) return false;
  POINT p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  TUcTreeNode* node = GetNodeAt(p.x, p.y);
  if (!node) return false;
  WideString text = node->Text();
  // Labels under 80 characters are left to the tree window. Longer ones are cut to 79 characters
  // plus the terminator in szText.
  if (text.size() < 80) return false;
  CopyWideText(text, di.szText, 80);
  di.lpszText = di.szText;
  SetWindowPos(di.hdr.hwndFrom, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  return true;
}

void TUcCustomTreeView::WndProc(TMessage& m) {
  if (m.Msg == WM_NOTIFY && UnicodePlatform && m.LParam &&
      reinterpret_cast<NMHDR*>(m.LParam)->code == TTN_NEEDTEXTW) {
    // The tree's info tip asks for a label: long ones are cut for old
    // common controls, the tree window answers the rest.
    if (AnswerInfoTip(*reinterpret_cast<NMTTDISPINFOW*>(m.LParam))) m.Result = 1;
    else DefaultHandler(m);
    return;
  }
  if (m.Msg == CN_NOTIFY && UnicodePlatform) {
    auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
    if (hdr->code == TVN_BEGINLABELEDITW) {
      auto* nm = reinterpret_cast<NMTVDISPINFOW*>(m.LParam);
      // A result of 1 cancels the edit before the editor appears. Otherwise the editor is
      // subclassed right away.
      if (!CanEdit(Items()->TTreeNodes::GetNode(nm->item.hItem))) {
        m.Result = 1;
        return;
      }
      m.Result = 0;
      SubclassEditor();
      return;
    }
    if (hdr->code == TVN_ENDLABELEDITW) {
      auto* nm = reinterpret_cast<NMTVDISPINFOW*>(m.LParam);
      auto* node = dynamic_cast<TUcTreeNode*>(Items()->TTreeNodes::GetNode(nm->item.hItem));
      m.Result = 0;
      // A null pszText means the edit was abandoned, so only OnCancelEdit runs and the text stays
      // as it was.
      if (node && !nm->item.pszText && OnCancelEdit) OnCancelEdit(this, node);
      if (!node || !nm->item.pszText) return;
      WideString s(nm->item.pszText);
      if (OnEditedW) {
        OnEditedW(this, node, s);
      } else if (OnEdited) {
        // An ANSI OnEdited handler gets a default-code-page copy, and its result is converted
        // back. OnEditedW, when set, takes precedence and sees the full wide text.
        AnsiString a = ToAnsi(s);
        OnEdited(this, node, a);
        s = ToWide(a);
      }
      // The result stays 0, so the tree does not store the label itself. The node's SetText sets
      // both texts instead.
      node->SetText(s);
      return;
    }
    if (hdr->code == TVN_SETDISPINFOW) {
      auto* nm = reinterpret_cast<NMTVDISPINFOW*>(m.LParam);
      if ((nm->item.mask & TVIF_TEXT) && nm->item.pszText)
        if (auto* node = dynamic_cast<TUcTreeNode*>(Items()->TTreeNodes::GetNode(nm->item.hItem)))
          node->SetText(WideString(nm->item.pszText));
      return;
    }
  }
  TCustomTreeView::WndProc(m);
}

void TUcCustomTreeView::ActionChange(TBasicAction* sender, bool checkDefaults) {
  // The wide action values are applied before the inherited ones.
  WideControlActionChange(this, sender, checkDefaults);
  TCustomTreeView::ActionChange(sender, checkDefaults);
}

void TUcCustomTreeView::DefineProperties(TFiler& filer) {
  TCustomTreeView::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}
