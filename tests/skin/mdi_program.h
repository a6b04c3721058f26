// A small multiple-document program: a frame whose menu has "&File" (New,
// Exit) and "&Window" (Cascade, Tile and the list of documents), and
// documents that each show a line of text and an edit for notes; closing a
// document frees it.
#pragma once

#include <string>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"

namespace mdi_program {

class TDocumentForm : public TForm {
 public:
  TDocumentForm(TComponent* Owner, int Number) : TForm(Owner) {
    SetFormStyle(fsMDIChild);
    SetCaption("Document " + std::to_string(Number));
    text = new TLabel(this);
    text->SetParent(this);
    text->SetCaption("Notes of document " + std::to_string(Number));
    text->SetBounds(12, 12, 200, 20);
    notes = new TEdit(this);
    notes->SetParent(this);
    notes->SetBounds(12, 40, 200, 24);
    SetActiveControl(notes);
    OnClose = TCloseEvent::Func([](TObject*, TCloseAction& action) { action = caFree; });
  }
  TLabel* text;
  TEdit* notes;  // has the focus while the document is the active one
};

class TFrameForm : public TForm {
 public:
  explicit TFrameForm(TComponent* Owner) : TForm(Owner) {
    SetFormStyle(fsMDIForm);
    SetCaption("Documents");
    menu = new TMainMenu(this);
    TMenuItem* file = Add(menu->Items(), "&File");
    Add(file, "&New", [this] { NewDocument(); });
    Add(file, "E&xit", [this] { Close(); });
    window = Add(menu->Items(), "&Window");
    Add(window, "&Cascade", [this] { Cascade(); });
    Add(window, "&Tile", [this] { Tile(); });
    SetMenu(menu);
    SetWindowMenu(window);
  }
  // A new document, shown and made the active one.
  TDocumentForm* NewDocument() {
    auto* d = new TDocumentForm(Application, ++made);
    d->SetBounds(10 + 30 * (made - 1), 10 + 30 * (made - 1), 300, 180);
    d->Show();
    return d;
  }
  TMainMenu* menu;
  TMenuItem* window;
  int made = 0;

 private:
  template <class F>
  TMenuItem* Add(TMenuItem* parent, const char* caption, F click) {
    TMenuItem* i = Add(parent, caption);
    i->OnClick = TNotifyEvent::Func([click](TObject*) { click(); });
    return i;
  }
  TMenuItem* Add(TMenuItem* parent, const char* caption) {
    auto* i = new TMenuItem(this);
    i->SetCaption(caption);
    parent->Add(i);
    return i;
  }
};

}  // namespace mdi_program
