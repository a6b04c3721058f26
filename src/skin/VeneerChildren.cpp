#include "skin/VeneerChildren.h"

#include "classlib/Forms.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"

namespace {

// The painter list of one skinned window, kept as a component of the window
// object so that it goes when the window object goes. The window object owns
// the painters: the list follows its list and frees none of them itself.
class TPainterListHolder : public TComponent {
  TESS_CLASS(TPainterListHolder, TComponent)
 public:
  explicit TPainterListHolder(TVeneerForm* Form) : TComponent(Form), List(Form->Handle()) {
    List.OwnsPainters = false;
    List.OnAdd = [Form](TSkinControl* p) { Form->AddPainter(p); };
    List.OnRemove = [Form](TSkinControl* p) { Form->RemovePainter(p); };
  }
  TSkinPainterList List;
};

TSkinPainterList* PainterListOf(TVeneerForm* Form) {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* h = dynamic_cast<TPainterListHolder*>(Form->Components(i))) return &h->List;
  return &(new TPainterListHolder(Form))->List;
}

}  // namespace

void SkinChildControls(TVeneerForm* Form) {
  if (!Form || !Form->SkinData()) return;
  TSkinChildren children(PainterListOf(Form), Form->SkinData());
  children.FrameSkinned = Form->FrameSkinned();
  children.SkinMenu = [Form](TComponent* Menu) { Form->SkinMenuComponent(Menu); };
  if (Form->Form()) children.SkinVclChildren(Form->Form());
  else if (Form->Handle()) children.SkinChildWindows(Form->Handle());
}

void SkinChildWindow(TVeneerForm* Form, HWND Child) {
  if (!Form || !Form->SkinData() || !Child) return;
  TSkinChildren children(PainterListOf(Form), Form->SkinData());
  children.FrameSkinned = Form->FrameSkinned();
  children.SkinChildWindowsByClass(Child);
}

void RefreshChildPainters(TVeneerForm* Form) {
  if (!Form) return;
  PainterListOf(Form)->RefreshAll();
}

void ReplaceScrollPainter(TVeneerForm* Form, HWND Old) {
  // A notice naming a window that still lives is stale: its painter stays.
  if (!Form || !Form->SkinData() || !Old || IsWindow(Old)) return;
  TSkinPainterList* list = PainterListOf(Form);
  TSkinControl* old = list->FindWindow(Old);
  if (!old) return;
  TWinControl* control = old->Control();
  bool listView = old->Is<TSkinListView>();
  delete old;
  // The control may have gone meanwhile, or not yet have its new window.
  if (!control || !control->HandleAllocated()) return;
  TSkinScrollbar* fresh = listView ? new TSkinListView(control) : new TSkinScrollbar(control);
  fresh->InitControl(list, Form->SkinData(), true, 0);
  RedrawWindow(control->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
