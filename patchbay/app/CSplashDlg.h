// The start-up splash: a cross-fade from the first picture to the last over about four seconds, half a second's
// pause, and the window deletes itself; a click ends it at once. Its destructor tells the application that
// start-up is over.
#pragma once

#include "LDialogBox.h"
#include "LPeriodical.h"
#include "QuickDrawTypes.h"

class CRoutaApp;

// The fade: the level of the last picture at the end of each step, and each step's length in fade units
// (1/120 second). Step 0 holds the first picture, steps 1-10 blend in tenths, step 11 holds the last picture.
inline constexpr SInt16 kSplashSteps = 12;
inline constexpr UInt32 gTransLevel[kSplashSteps] = {0,     6553,  13107, 19660, 26214, 32767,
                                                     39321, 45874, 52428, 58981, 65535, 65535};
inline constexpr UInt32 gOpeningAnimTimeTbl[kSplashSteps] = {108, 48, 36, 28, 21, 28, 25, 22, 20, 18, 96, 1};

class CSplashDlg : public LDialogBox, public LPeriodical {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("SplD");

    explicit CSplashDlg(LStream* stream);
    ~CSplashDlg() override;

    void Click(SMouseDownEvent& event) override;
    void DrawSelf() override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
    void ListenToMessage(MessageT message, void* param) override;
    virtual void OnOK() {}
    void SpendTime(const EventRecord& event) override;

    void SetApplication(CRoutaApp* app) { m_app = app; }
    void OnAnimation(UInt32 time);
    SInt16 GetStep() const { return m_step; }
    UInt32 GetLevel() const { return m_level; }

protected:
    void FinishCreateSelf() override;

private:
    void CopyWorldBitsBlend(GWorldPtr from, GWorldPtr to, const Rect& bounds, UInt16 level);
    void CopyWorldBits(GWorldPtr from, const Rect& source, const Rect& destination);
    static GWorldPtr MakeGWorld(SInt16 depth, const Rect& bounds);
    static bool CreateOffscreen(GWorldPtr& world, SInt16 depth, const Rect& bounds);
    static void DestroyOffscreen(GWorldPtr& world);
    // Draws a picture into a world, filling bounds.
    static void DrawPictureInto(GWorldPtr world, SInt16 pictureID, const Rect& bounds);

    CRoutaApp* m_app = nullptr;
    GWorldPtr m_pictWorld = nullptr;
    GWorldPtr m_workWorld = nullptr;
    SInt16 m_step = 0;
    UInt32 m_stepStart = 0;
    SInt32 m_stepDelta = 0;
    UInt32 m_startTick = 0;
    UInt32 m_level = 0;
};

// The splash window's layout: the window draws its pictures itself and has no controls.
void RegisterSplashLayout();
