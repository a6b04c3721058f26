// Free-text translation: any amount of English pasted into the source memo,
// translated line by line through the batch translator into the target memo.
#include <cstring>

#include "app/frmMain.h"
#include "platform/win/winapi.h"

namespace {

// Converts a UTF-16 caption to the narrow text that the group box, buttons and menu items take,
// through rtl::WideToAnsi.
AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }

}  // namespace

// Replaces whatever the clipboard holds with the text as CF_TEXT, copying the terminating zero too
// (size + 1 bytes). If the clipboard cannot be opened, nothing changes. If allocation or locking
// fails, the clipboard is left emptied.
void SetClipboardAnsiText(const AnsiString& text) {
  // The owner is the application's window when there is one, otherwise no window.
  HWND owner = Application ? Application->Handle() : nullptr;
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* p = GlobalLock(mem)) {
      std::memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(mem);
      // The moveable block is handed to the clipboard here, so it is neither freed nor locked
      // again afterwards.
      SetClipboardData(CF_TEXT, mem);
    }
  }
  CloseClipboard();
}

// The clipboard's CF_TEXT as narrow text. It is empty when the clipboard cannot be opened or holds
// no text.
AnsiString GetClipboardAnsiText() {
  AnsiString text;
  HWND owner = Application ? Application->Handle() : nullptr;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE mem = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(mem))) {
      // The length is bounded by the block's size, so a block without a terminating zero is not
      // read past its end. For example, a 6-byte block "hello\0" gives 5 characters.
      text.assign(p, strnlen(p, GlobalSize(mem)));
      GlobalUnlock(mem);
    }
  }
  CloseClipboard();
  return text;
}

// Lays out the tab inside a group box that fills TabSheet6. The source memo is at y 20 to 280, the
// two buttons are in the strip at 286 to 314, and the target memo is at 320 to 580, each 1000
// wide.
void TMainform::BuildTextTranslation() {
  transtext_group = new TGroupBox(this);
  transtext_group->SetName("transtext_group");
  transtext_group->SetParent(TabSheet6);
  transtext_group->SetCaption(A(u"文本翻译--不限字符数"));
  transtext_group->SetAlign(alClient);

  transtext_smemo = new TUcMemo(this);
  transtext_smemo->SetName("transtext_smemo");
  transtext_smemo->SetParent(transtext_group);
  transtext_smemo->SetBounds(8, 20, 1000, 260);
  transtext_smemo->SetWordWrap(false);
  transtext_smemo->SetScrollBars(ssBoth);
  transtext_smemo->SetText(u"");

  transtext_button = new TButton(this);
  transtext_button->SetName("transtext_button");
  transtext_button->SetParent(transtext_group);
  transtext_button->SetBounds(8, 286, 120, 28);
  transtext_button->SetCaption(A(u"翻译文本"));
  transtext_button->OnClick = TNotifyEvent::Bind<&TMainform::transtext_buttonClick>(this);
  copytext_button = new TButton(this);
  copytext_button->SetName("copytext_button");
  copytext_button->SetParent(transtext_group);
  copytext_button->SetBounds(888, 286, 120, 28);
  copytext_button->SetCaption(A(u"复制结果"));
  copytext_button->OnClick = TNotifyEvent::Bind<&TMainform::copytext_buttonClick>(this);

  transtext_tmemo = new TUcMemo(this);
  transtext_tmemo->SetName("transtext_tmemo");
  transtext_tmemo->SetParent(transtext_group);
  transtext_tmemo->SetBounds(8, 320, 1000, 260);
  transtext_tmemo->SetWordWrap(false);
  transtext_tmemo->SetScrollBars(ssBoth);
  transtext_tmemo->SetText(u"");

  // The memos' menus.
  auto item = [&](TPopupMenu* menu, const char* name, std::u16string_view caption, TNotifyEvent handler) {
    // A separator goes before every item but the first, so each menu reads item, line, item, and
    // so on.
    if (menu->Items()->Count() > 0) {
      auto* line = new TMenuItem(this);
      line->SetCaption("-");
      menu->Items()->Add(line);
    }
    auto* mi = new TMenuItem(this);
    mi->SetName(name);
    mi->SetCaption(A(caption));
    mi->OnClick = handler;
    menu->Items()->Add(mi);
  };
  transtext_spop = new TPopupMenu(this);
  transtext_spop->SetName("transtext_spop");
  item(transtext_spop, "N16", u"粘贴", TNotifyEvent::Bind<&TMainform::N16Click>(this));
  item(transtext_spop, "N13", u"清空", TNotifyEvent::Bind<&TMainform::N13Click>(this));
  item(transtext_spop, "N18", u"全选", TNotifyEvent::Bind<&TMainform::N18Click>(this));
  item(transtext_spop, "N22", u"复制", TNotifyEvent::Bind<&TMainform::N22Click>(this));
  transtext_tpop = new TPopupMenu(this);
  transtext_tpop->SetName("transtext_tpop");
  item(transtext_tpop, "N14", u"清空", TNotifyEvent::Bind<&TMainform::N14Click>(this));
  item(transtext_tpop, "N20", u"全选", TNotifyEvent::Bind<&TMainform::N20Click>(this));
  item(transtext_tpop, "N24", u"复制", TNotifyEvent::Bind<&TMainform::N24Click>(this));
  // The menus' commands are reachable from the memos they serve.
  transtext_smemo->SetPopupMenu(transtext_spop);
  transtext_tmemo->SetPopupMenu(transtext_tpop);
}

void TMainform::transtext_buttonClick(TObject*) {
  TranslatorRun run(*this);
  // translationRows is shared main-window state; clearing it keeps rows from an earlier run out of
  // this one.
  translationRows.clear();
  TUcMemoStrings* source = transtext_smemo->Lines();
  // Each source line, including an empty one, becomes a row {line, ""}, so rows and source lines
  // match one to one before translateA2Array runs.
  for (int i = 0; i < source->Count(); ++i) translationRows.push_back({source->Strings(i), u""});
  translateA2Array();
  TUcMemoStrings* target = transtext_tmemo->Lines();
  target->Clear();
  // The target memo gets cell 1 of each row in order, so it has one line for each row
  // translationRows holds after the call.
  for (const auto& row : translationRows) target->Add(row[1]);
}

// The copy commands, like this one, put the whole memo text on the clipboard after ANSI
// conversion, not just the selection.
void TMainform::copytext_buttonClick(TObject*) { SetClipboardAnsiText(rtl::WideToAnsi(transtext_tmemo->Text())); }
// Paste replaces the whole source text rather than inserting at the caret.
void TMainform::N16Click(TObject*) { transtext_smemo->SetText(rtl::AnsiToWide(GetClipboardAnsiText())); }
void TMainform::N13Click(TObject*) { transtext_smemo->Lines()->Clear(); }
void TMainform::N18Click(TObject*) { transtext_smemo->SelectAll(); }
void TMainform::N22Click(TObject*) { SetClipboardAnsiText(rtl::WideToAnsi(transtext_smemo->Text())); }
void TMainform::N14Click(TObject*) { transtext_tmemo->Lines()->Clear(); }
void TMainform::N20Click(TObject*) { transtext_tmemo->SelectAll(); }
void TMainform::N24Click(TObject*) { SetClipboardAnsiText(rtl::WideToAnsi(transtext_tmemo->Text())); }
