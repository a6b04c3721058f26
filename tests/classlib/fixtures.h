// Small component classes that publish one property of every kind, define
// extra form-stream properties and keep references to other components.
#pragma once

#include <string>

#include "classlib/Classes.h"
#include "classlib/TypInfo.h"

enum TTestAlign { taNone, taLeft, taRight, taCenter };
TESS_ENUM_NAMES(TTestAlign, "taNone", "taLeft", "taRight", "taCenter");
enum TTestStyle { tsBold, tsItalic, tsUnderline, tsStrikeOut };
TESS_ENUM_NAMES(TTestStyle, "tsBold", "tsItalic", "tsUnderline", "tsStrikeOut");
using TTestStyles = TSet<TTestStyle>;

// A persistent sub-object written as "Font.<property>".
class TTestFont : public TPersistent {
  // A persistent font with a height, a name and a style set; Assign copies all three from another
  // TTestFont and passes any other source to TPersistent::Assign.
  TESS_CLASS(TTestFont, TPersistent)
 public:
  static void DeclareProperties(TPropertyList& p) {
    // The declared defaults of -12 and the empty set match the field initialisers, so a new font
    // has none of these properties differing from its default; Name has no default.
    p.Prop("Height", &TTestFont::Height, &TTestFont::SetHeight).Default(-12);
    p.Prop("Name", &TTestFont::Name, &TTestFont::SetName);
    p.Prop("Style", &TTestFont::Style, &TTestFont::SetStyle).Default(TTestStyles{});
  }
  int Height() const { return height_; }
  void SetHeight(int h) { height_ = h; }
  AnsiString Name() const { return name_; }
  void SetName(const AnsiString& n) { name_ = n; }
  TTestStyles Style() const { return style_; }
  void SetStyle(TTestStyles s) { style_ = s; }
  void Assign(TPersistent* source) override {
    if (auto* f = dynamic_cast<TTestFont*>(source)) {
      height_ = f->height_;
      name_ = f->name_;
      style_ = f->style_;
      return;
    }
    TPersistent::Assign(source);
  }

 private:
  int height_ = -12;
  AnsiString name_;
  TTestStyles style_;
};

// A collection item with a caption and a width; the declared default of 50 matches width_.
class TTestItem : public TCollectionItem {
  TESS_CLASS(TTestItem, TCollectionItem)
 public:
  explicit TTestItem(TCollection* c) : TCollectionItem(c) {}
  static void DeclareProperties(TPropertyList& p) {
    p.Prop("Caption", &TTestItem::Caption, &TTestItem::SetCaption);
    p.Prop("Width", &TTestItem::Width, &TTestItem::SetWidth).Default(50);
  }
  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& c) { caption_ = c; }
  int Width() const { return width_; }
  void SetWidth(int w) { width_ = w; }

 private:
  AnsiString caption_;
  int width_ = 50;
};

// Publishes every property kind; keeps a weak reference to another
// component (cleared through free notification); defines a text property
// and a binary property of its own; counts Loaded calls and records the
// state it saw there.
class TTestWidget : public TComponent {
  TESS_CLASS(TTestWidget, TComponent)
 public:
  // The widget creates its font, string list and collection of TTestItem itself and deletes them
  // in the destructor.
  explicit TTestWidget(TComponent* owner)
      : TComponent(owner), font_(new TTestFont), lines_(new TStringList), items_(new TCollection(TTestItem::StaticClass())) {}
  ~TTestWidget() override {
    delete font_;
    delete lines_;
    delete items_;
  }

  static void DeclareProperties(TPropertyList& p) {
    p.Prop("Count", &TTestWidget::CountValue, &TTestWidget::SetCountValue).Default(0);
    p.Prop("Big", &TTestWidget::Big, &TTestWidget::SetBig).Default(0);
    p.Prop("Enabled", &TTestWidget::Enabled, &TTestWidget::SetEnabled).Default(true);
    p.Prop("Align", &TTestWidget::Align, &TTestWidget::SetAlign).Default(taNone);
    p.Prop("Styles", &TTestWidget::Styles, &TTestWidget::SetStyles).Default(TTestStyles{});
    p.Prop("Caption", &TTestWidget::Caption, &TTestWidget::SetCaption);
    p.Prop("Hint", &TTestWidget::Hint, &TTestWidget::SetHint);
    p.Prop("Accel", &TTestWidget::Accel, &TTestWidget::SetAccel).Default(0);
    p.Prop("WideAccel", &TTestWidget::WideAccel, &TTestWidget::SetWideAccel).Default(0);
    p.Prop("Ratio", &TTestWidget::Ratio, &TTestWidget::SetRatio);
    p.Prop("Font", &TTestWidget::Font, &TTestWidget::SetFont);
    p.Prop("Lines", &TTestWidget::Lines, &TTestWidget::SetLines);
    p.Prop("Items", &TTestWidget::Items, &TTestWidget::SetItems);
    p.Prop("Buddy", &TTestWidget::Buddy, &TTestWidget::SetBuddy);
    // Secret is stored only while IsSecretStored returns true, that is unless its value is
    // "hidden".
    p.Prop("Secret", &TTestWidget::Secret, &TTestWidget::SetSecret).Stored(&TTestWidget::IsSecretStored);
    // Declared with only a getter, and the getter always returns 42.
    p.Prop("ReadOnlyValue", &TTestWidget::ReadOnlyValue);
  }

  int CountValue() const { return count_; }
  void SetCountValue(int v) { count_ = v; }
  int64_t Big() const { return big_; }
  void SetBig(int64_t v) { big_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  TTestAlign Align() const { return align_; }
  void SetAlign(TTestAlign a) { align_ = a; }
  TTestStyles Styles() const { return styles_; }
  void SetStyles(TTestStyles s) { styles_ = s; }
  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& c) { caption_ = c; }
  WideString Hint() const { return hint_; }
  void SetHint(const WideString& h) { hint_ = h; }
  char Accel() const { return accel_; }
  void SetAccel(char c) { accel_ = c; }
  char16_t WideAccel() const { return wideAccel_; }
  void SetWideAccel(char16_t c) { wideAccel_ = c; }
  double Ratio() const { return ratio_; }
  void SetRatio(double r) { ratio_ = r; }
  TTestFont* Font() const { return font_; }
  // The setters for Font, Lines and Items copy the contents through Assign and keep the owned
  // object, so the pointers stay the ones the destructor deletes.
  void SetFont(TTestFont* f) { font_->Assign(f); }
  TStringList* Lines() const { return lines_; }
  void SetLines(TStringList* l) { lines_->Assign(l); }
  TCollection* Items() const { return items_; }
  void SetItems(TCollection* c) { items_->Assign(c); }
  TComponent* Buddy() const { return buddy_; }
  // Setting the same buddy again does nothing; otherwise the widget drops the free notification on
  // the old buddy and asks the new one for it, so that Notification can clear buddy_ when the
  // buddy is destroyed.
  void SetBuddy(TComponent* b) {
    if (buddy_ == b) return;
    if (buddy_) buddy_->RemoveFreeNotification(this);
    buddy_ = b;
    if (b) b->FreeNotification(this);
  }
  AnsiString Secret() const { return secret_; }
  void SetSecret(const AnsiString& s) { secret_ = s; }
  bool IsSecretStored() const { return secret_ != "hidden"; }
  int ReadOnlyValue() const { return 42; }

  // Defined properties: "Note" (a text) and "Blob" (bytes).
  std::string note;
  std::string blob;
  // Filled in by Loaded: how often it ran and the loading state, reading state and buddy it saw.
  int loadedCalls = 0;
  bool loadingInLoaded = false;
  bool readingInLoaded = false;
  TComponent* buddyInLoaded = nullptr;

  // Note and Blob are stored only when they differ from the ancestor's values or, with no
  // ancestor, when they are non-empty; for example a note "x" over an ancestor note "x" is not
  // written.
  void DefineProperties(TFiler& filer) override {
    TComponent::DefineProperties(filer);
    auto* anc = dynamic_cast<TTestWidget*>(filer.Ancestor());
    filer.DefineProperty(
        "Note", [this](TReader& r) { note = r.ReadString(); }, [this](TWriter& w) { w.WriteString(note); },
        anc ? anc->note != note : !note.empty());
    filer.DefineBinaryProperty(
        "Blob",
        [this](TStream& s) {
          // The reader sizes blob to the whole length of the stream it is given, then reads that
          // many bytes.
          blob.assign(size_t(s.Size()), '\0');
          s.ReadBuffer(blob.data(), s.Size());
        },
        [this](TStream& s) { s.WriteBuffer(blob.data(), int64_t(blob.size())); },
        anc ? anc->blob != blob : !blob.empty());
  }
  // The flags are captured before TComponent::Loaded runs, so they show the component state as it
  // was when Loaded was entered.
  void Loaded() override {
    ++loadedCalls;
    loadingInLoaded = ComponentState().Contains(csLoading);
    readingInLoaded = ComponentState().Contains(csReading);
    buddyInLoaded = buddy_;
    TComponent::Loaded();
  }

 protected:
  // The base class handles the notice first; the widget then clears buddy_ when that buddy is
  // removed, so the pointer does not outlive the buddy.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove && c == buddy_) buddy_ = nullptr;
  }

 private:
  // Each initial value matches the Default declared for its property.
  int count_ = 0;
  int64_t big_ = 0;
  bool enabled_ = true;
  TTestAlign align_ = taNone;
  TTestStyles styles_;
  AnsiString caption_;
  WideString hint_;
  char accel_ = 0;
  char16_t wideAccel_ = 0;
  double ratio_ = 0;
  TTestFont* font_;
  TStringList* lines_;
  TCollection* items_;
  TComponent* buddy_ = nullptr;
  AnsiString secret_;
};

// Counts live instances, to show that owners free what they own.
class TCountedComponent : public TComponent {
  TESS_CLASS(TCountedComponent, TComponent)
 public:
  // A single counter for the whole class: the constructor adds one and the destructor takes one
  // away, so live goes back to its starting value once every instance is freed.
  static inline int live = 0;
  explicit TCountedComponent(TComponent* owner) : TComponent(owner) { ++live; }
  ~TCountedComponent() override { --live; }
};
