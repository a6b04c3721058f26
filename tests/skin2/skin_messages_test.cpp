// The skin data component tells the application's forms about a skin change
// through their windows.
#include <gtest/gtest.h>

#include "skin2/SkinData.h"
#include "skin_fixture.h"
#include "ui_fixture.h"

using namespace skintest;

namespace {

// One skin message as one form received it, including both parameters.
struct Received {
  TCustomForm* form;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// A single log is shared by every recording form, so the order of entries across forms can be
// checked. SetUp clears it.
std::vector<Received> gLog;

class RecordingForm : public TForm {
  TESS_CLASS(RecordingForm, TForm)
 public:
  explicit RecordingForm(TComponent* owner) : TForm(owner) {}
  // Only the four skin-change messages are logged. Every message, logged or not, still goes on to
  // TForm.
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_BEFORECHANGESKINDATA || m.Msg == WM_CHANGESKINDATA || m.Msg == WM_AFTERCHANGESKINDATA ||
        m.Msg == WM_CHANGERESSTRDATA)
      gLog.push_back({this, m.Msg, m.WParam, m.LParam});
    TForm::WndProc(m);
  }
};

class SkinMessages : public SkinFormTest {
 protected:
  // Forms are made in the order first, owner, hidden. The expected message order below relies on
  // this. The skin data and stored skin belong to owner.
  void SetUp() override {
    SkinFormTest::SetUp();
    gLog.clear();
    first = new RecordingForm(Application);
    first->Show();
    owner = new RecordingForm(Application);
    owner->Show();
    hidden = new RecordingForm(Application);  // never shown: no window yet
    data = new TskSkinData(owner);
    stored = new TskCompressedStoredSkin(owner);
    support::Pump();
  }
  std::vector<std::pair<TCustomForm*, UINT>> Seen() {
    std::vector<std::pair<TCustomForm*, UINT>> out;
    for (auto& r : gLog) out.push_back({r.form, r.msg});
    return out;
  }
  RecordingForm *first, *owner, *hidden;
  TskSkinData* data;
  TskCompressedStoredSkin* stored;
};

// Each message goes to every form before the next message is sent. Within one message the owner
// comes first, then the other forms in creation order. Each message carries the data component in
// wParam and 1000 in lParam.
TEST_F(SkinMessages, LoadTellsTheOwnerFirstThenEveryOtherFormOnce) {
  StoredSkin s;
  s.records = {"", "", "", "", ""};
  s.ini = MinimalIni();
  s.Into(stored);
  // Checking that hidden has no window beforehand shows that sending the messages created one.
  ASSERT_FALSE(hidden->HandleAllocated());
  data->SetCompressedStoredSkin(stored);
  EXPECT_FALSE(data->Empty);
  using P = std::pair<TCustomForm*, UINT>;
  std::vector<P> want;
  for (UINT msg : {WM_BEFORECHANGESKINDATA, WM_CHANGESKINDATA, WM_AFTERCHANGESKINDATA})
    for (TCustomForm* f : {static_cast<TCustomForm*>(owner), static_cast<TCustomForm*>(first),
                           static_cast<TCustomForm*>(hidden)})
      want.push_back({f, msg});
  EXPECT_EQ(Seen(), want);
  for (auto& r : gLog) {
    EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(data));
    EXPECT_EQ(r.lParam, 1000);
  }
  // The form without a window got one to hear the news.
  EXPECT_TRUE(hidden->HandleAllocated());
  EXPECT_EQ(WM_BEFORECHANGESKINDATA, 1225u);
  EXPECT_EQ(WM_CHANGERESSTRDATA, 1274u);
}

// An empty stored skin sends nothing. A block that is not zlib gets as far as the before-change
// message to all three forms, then throws, and the data stays empty.
TEST_F(SkinMessages, EmptySkinSendsNothingAndDamagedOneOnlyTheFirstMessage) {
  data->SetCompressedStoredSkin(stored);  // no data
  EXPECT_TRUE(gLog.empty());
  StoredSkin::SetData(stored, "not a zlib stream");
  EXPECT_THROW(data->SetCompressedStoredSkin(stored), EDecompressionError);
  std::vector<std::pair<TCustomForm*, UINT>> want{
      {owner, WM_BEFORECHANGESKINDATA}, {first, WM_BEFORECHANGESKINDATA}, {hidden, WM_BEFORECHANGESKINDATA}};
  EXPECT_EQ(Seen(), want);
  EXPECT_TRUE(data->Empty);
}

TEST_F(SkinMessages, ResourceTextsAnnounceThemselvesExceptWhileDesigning) {
  auto* res = new TskResourceStrData(owner);
  data->SetResourceStrData(res);
  data->SetResourceStrData(nullptr);
  // Setting and then clearing the resource texts makes two changes, each sent to three forms, so
  // six messages.
  ASSERT_EQ(gLog.size(), 6u);
  for (auto& r : gLog) EXPECT_EQ(r.msg, WM_CHANGERESSTRDATA);
  gLog.clear();
  data->SetDesigning(true);
  data->SetResourceStrData(res);
  EXPECT_TRUE(gLog.empty());
}

// The data here is owned by a plain component, not a form, so the message goes to every form, in
// the order first, owner, hidden.
TEST_F(SkinMessages, ComponentNotOwnedByAFormTellsEveryForm) {
  TComponent plain(nullptr);
  auto* d = new TskSkinData(&plain);
  d->SendSkinDataMessage(WM_CHANGESKINDATA);
  std::vector<std::pair<TCustomForm*, UINT>> got = Seen();
  // The fixture's own form, then the three recording ones, in screen order.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, first);
  EXPECT_EQ(got[1].first, owner);
  EXPECT_EQ(got[2].first, hidden);
}

TEST_F(SkinMessages, FormStreamCarriesTheStoredSkinAndLoadsItOnReading) {
  // The classes are registered so that reading can create each component by its streamed class
  // name.
  RegisterClasses({RecordingForm::StaticClass(), TskSkinData::StaticClass(), TskCompressedStoredSkin::StaticClass(),
                   TskResourceStrData::StaticClass()});
  StoredSkin s;
  s.records = {Bmp(6, 4, clRed), "", "", "", ""};
  s.ini = MinimalIni("[SKINAREAS]\r\ncount=1\r\n0=x:1,2,3,4\r\n");
  s.Into(stored);
  stored->SetName("StoredSkin1");
  stored->SetDescription("blue");
  data->SetName("SkinData1");
  data->SetCompressedStoredSkin(stored);
  owner->SetName("SkinnedForm");

  TMemoryStream form;
  form.WriteComponent(owner);
  form.SetPosition(0);
  // The log is cleared after writing, so only messages caused by reading are seen.
  gLog.clear();
  auto* copy = new RecordingForm(Application);
  form.ReadComponent(copy);
  auto* readData = dynamic_cast<TskSkinData*>(copy->FindComponent("SkinData1"));
  auto* readStored = dynamic_cast<TskCompressedStoredSkin*>(copy->FindComponent("StoredSkin1"));
  ASSERT_TRUE(readData && readStored);
  EXPECT_EQ(readStored->Description(), "blue");
  EXPECT_EQ(readStored->CompressedData()->Bytes(), stored->CompressedData()->Bytes());
  EXPECT_EQ(readData->CompressedStoredSkin(), readStored);
  // The stored block comes back byte for byte, and the data reloads it while being read: six
  // pixels of picture width and the one area.
  EXPECT_FALSE(readData->Empty);
  EXPECT_EQ(readData->Picture->Width(), 6);
  ASSERT_EQ(readData->AreaList.size(), 1u);
  // The reading form heard the change first.
  ASSERT_FALSE(gLog.empty());
  EXPECT_EQ(gLog.front().form, copy);
  EXPECT_EQ(gLog.front().msg, WM_BEFORECHANGESKINDATA);
}

}  // namespace
