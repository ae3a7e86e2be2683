/*
 * Lets attachments act on a host's messages and decide whether the host does its own work. A host
 * keeps its attachments in calling order and a second list of those it must delete, while each
 * attachment points back to one owner host. Adding, removing and destroying keep the lists and
 * that pointer in step, so either side can go first.
 */
#include "LAttachment.h"

#include <algorithm>

#include "LStream.h"

LAttachable* LAttachable::sDefaultAttachable = nullptr;

LAttachment::LAttachment(MessageT message, bool executeHost) : mMessage(message), mExecuteHost(executeHost) {}

// Read into locals of the layout's own widths, 4 bytes and 1 byte, and then converted. The default
// host takes ownership, since AddAttachment owns unless told otherwise.
LAttachment::LAttachment(LStream* stream) : mMessage(msg_AnyMessage), mExecuteHost(true) {
    SInt32 message = 0;
    UInt8 executeHost = 1;
    *stream >> message >> executeHost;
    mMessage = message;
    mExecuteHost = executeHost != 0;
    if (LAttachable* host = LAttachable::GetDefaultAttachable()) {
        host->AddAttachment(this);
    }
}

LAttachment::~LAttachment() {
    if (mOwnerHost != nullptr) {
        mOwnerHost->RemoveAttachment(this);
    }
}

bool LAttachment::Execute(MessageT message, void* param) {
    if (mMessage == message || mMessage == msg_AnyMessage) {
        ExecuteSelf(message, param);
        return mExecuteHost;
    }
    // A message that is not this attachment's never stops the host, even with the execute-host
    // flag off.
    return true;
}

LAttachable::LAttachable() { sDefaultAttachable = this; }

LAttachable::~LAttachable() {
    if (sDefaultAttachable == this) {
        sDefaultAttachable = nullptr;
    }
    // Takes the last attachment afresh on each turn, since deleting one may run code that changes
    // the list.
    while (!mAttachments.empty()) {
        LAttachment* attachment = mAttachments.back();
        // Looked up before RemoveAttachment, which erases the ownership entry too. Removal also
        // clears the owner host, so the attachment's destructor does not call back into this host.
        const bool owned = std::find(mOwned.begin(), mOwned.end(), attachment) != mOwned.end();
        RemoveAttachment(attachment);
        if (owned) {
            delete attachment;
        }
    }
}

void LAttachable::AddAttachment(LAttachment* attachment, LAttachment* before, bool owns) {
    if (attachment == nullptr) {
        return;
    }
    // An owned attachment has one host. One that no host owns may serve several (a column header watches each of
    // its captions): it stays with its other hosts, and the first of them remains its owner host.
    LAttachable* old = attachment->GetOwnerHost();
    if (old != nullptr && (owns || old == this)) {
        old->RemoveAttachment(attachment);
    }
    // Adding an attachment again moves it to the new place instead of listing it twice, which
    // would run it twice for each message.
    std::erase(mAttachments, attachment);
    // A null or unlisted before is not found and gives the end, so the attachment is appended.
    auto where = std::find(mAttachments.begin(), mAttachments.end(), before);
    mAttachments.insert(where, attachment);
    if (owns) {
        mOwned.push_back(attachment);
    }
    if (attachment->GetOwnerHost() == nullptr) {
        attachment->SetOwnerHost(this);
    }
}

// Does not delete, even when this host owned the attachment: that duty passes to the caller.
void LAttachable::RemoveAttachment(LAttachment* attachment) {
    std::erase(mAttachments, attachment);
    std::erase(mOwned, attachment);
    if (attachment != nullptr && attachment->GetOwnerHost() == this) {
        attachment->SetOwnerHost(nullptr);
    }
}

bool LAttachable::ExecuteAttachments(MessageT message, void* param) {
    bool executeHost = true;
    // An attachment may delete itself (an auto-delete attachment) while it runs.
    const std::vector<LAttachment*> now = mAttachments;
    for (LAttachment* attachment : now) {
        if (std::find(mAttachments.begin(), mAttachments.end(), attachment) != mAttachments.end()) {
            // Execute stands to the left of &&, so the remaining attachments still run after one
            // has stopped the host.
            executeHost = attachment->Execute(message, param) && executeHost;
        }
    }
    return executeHost;
}
