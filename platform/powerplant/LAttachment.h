// Attachments change what a host (a pane, a commander, the application) does for one message: the host asks its
// attachments before doing its own work, and any attachment that turns its execute-host flag off stops that work.
#pragma once

#include <vector>

#include "PPTypes.h"

class LAttachable;
class LStream;

class LAttachment {
public:
    // message: the one message the attachment acts on, or msg_AnyMessage (-2) for all.
    explicit LAttachment(MessageT message = msg_AnyMessage, bool executeHost = true);
    // From a layout: the message (4 bytes), the execute-host flag (1 byte); attaches to the default attachable.
    explicit LAttachment(LStream* stream);
    LAttachment(const LAttachment&) = delete;
    LAttachment& operator=(const LAttachment&) = delete;
    virtual ~LAttachment();

    // Runs ExecuteSelf when the message is this attachment's; returns whether the host should do its own work.
    virtual bool Execute(MessageT message, void* param);

    MessageT GetMessage() const { return mMessage; }
    void SetMessage(MessageT message) { mMessage = message; }
    bool GetExecuteHost() const { return mExecuteHost; }
    void SetExecuteHost(bool executeHost) { mExecuteHost = executeHost; }
    LAttachable* GetOwnerHost() const { return mOwnerHost; }
    virtual void SetOwnerHost(LAttachable* host) { mOwnerHost = host; }

protected:
    virtual void ExecuteSelf(MessageT message, void* param) = 0;

    MessageT mMessage;
    bool mExecuteHost;
    LAttachable* mOwnerHost = nullptr;
};

class LAttachable {
public:
    LAttachable();
    LAttachable(const LAttachable&) = delete;
    LAttachable& operator=(const LAttachable&) = delete;
    virtual ~LAttachable();

    // The attachable that layouts attach the attachments they make to: the last pane made.
    static LAttachable* GetDefaultAttachable() { return sDefaultAttachable; }
    static void SetDefaultAttachable(LAttachable* host) { sDefaultAttachable = host; }

    // The host owns its attachments and deletes them when it goes. An attachment no host owns may be added to
    // several hosts; whoever added it takes it off them again.
    virtual void AddAttachment(LAttachment* attachment, LAttachment* before = nullptr, bool owns = true);
    virtual void RemoveAttachment(LAttachment* attachment);
    // Runs every attachment for the message in order; false when one of them stopped the host.
    virtual bool ExecuteAttachments(MessageT message, void* param);
    const std::vector<LAttachment*>& GetAttachments() const { return mAttachments; }

    static LAttachable* sDefaultAttachable;

private:
    std::vector<LAttachment*> mAttachments;
    std::vector<LAttachment*> mOwned;
};
