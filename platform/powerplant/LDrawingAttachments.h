// Attachments that draw for their host on the draw message (811, the parameter is the host's frame in local
// coordinates): paint the frame with a pen and colours, frame it, or erase it with a colour; and one that deletes
// an object when its host goes.
#pragma once

#include "LAttachment.h"
#include "QuickDrawTypes.h"

class LPaintAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 0x706E7461;  // 'pnta'

    LPaintAttachment(const PenState* pen, const RGBColor* fore, const RGBColor* back, bool executeHost = true);
    explicit LPaintAttachment(LStream* stream);
    void SetPenState(const PenState& pen) { mPen = pen; }
    void SetForeColor(const RGBColor& fore) { mFore = fore; }
    void SetBackColor(const RGBColor& back) { mBack = back; }

protected:
    void ExecuteSelf(MessageT message, void* param) override;
    // Draws the shape of the frame with the attachment's pen and colours, keeping the port's.
    void DrawWith(void (*shape)(const Rect*), const void* frame) const;

    PenState mPen;
    RGBColor mFore = {0, 0, 0};
    RGBColor mBack = {0xFFFF, 0xFFFF, 0xFFFF};
};

class LBorderAttachment : public LPaintAttachment {
public:
    static constexpr ClassIDT class_ID = 0x62726461;  // 'brda'

    LBorderAttachment(const PenState* pen, const RGBColor* fore, const RGBColor* back, bool executeHost = true)
        : LPaintAttachment(pen, fore, back, executeHost) {}
    // From a layout: the same data as the paint attachment's.
    explicit LBorderAttachment(LStream* stream) : LPaintAttachment(stream) {}

protected:
    void ExecuteSelf(MessageT message, void* param) override;
};

class LColorEraseAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 0x63657273;  // 'cers'

    explicit LColorEraseAttachment(const RGBColor& colour, bool executeHost = true);
    // From a layout: the message, the execute-host flag, then red, green, blue (2 bytes each).
    explicit LColorEraseAttachment(LStream* stream);

protected:
    void ExecuteSelf(MessageT message, void* param) override;

private:
    RGBColor mColour = {0xFFFF, 0xFFFF, 0xFFFF};
};

// Deletes its object when it goes, that is when its host goes.
template <class T>
class TAutoDeleteAttachment : public LAttachment {
public:
    explicit TAutoDeleteAttachment(T* object) : LAttachment(msg_Nothing, true), mObject(object) {}
    ~TAutoDeleteAttachment() override { delete mObject; }

protected:
    void ExecuteSelf(MessageT, void*) override {}

private:
    T* mObject;
};
