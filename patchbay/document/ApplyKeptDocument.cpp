// The document as Apply found it (ApplyKeptDocument.h): its devices' own data kept and given back, and the whole
// document kept before Apply looks at the network and put back where the network does not take it.
#include "ApplyKeptDocument.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CLoadACXMLData.h"
#include "CRoutaDoc.h"
#include "IRoutaDocWindow.h"
#include "RoutaCommandRecords.h"
#include "TarnAppMgr.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"
#include "XMLTarnDocInfo.h"

namespace {

// Calls visit with each device of the model, in walk order.
template <typename Visit>
void EachDevice(const CTarnAppMgr& manager, Visit visit) {
    TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) visit(*list);
        // False lets the walk go on to the next bus, so that visit sees every device.
        return false;
    });
}

// The kept text in a file of its own the reader takes, gone with this object; empty path when it could not be
// written.
class ScratchFile {
public:
    // The path is set only once the text is written and the stream closed; each earlier failure
    // removes what it created and leaves the path empty, so the destructor has nothing to unlink.
    explicit ScratchFile(const std::string& text) {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "tarn-routa-XXXXXX").string();
        if (error) return;
        // mkstemp creates the file and writes its real name over the X's, so from here on pattern
        // is the path.
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0) return;
        std::FILE* stream = ::fdopen(descriptor, "wb");
        // Without a stream the descriptor is still ours to close; with one, fclose closes it too.
        if (stream == nullptr) {
            ::close(descriptor);
            ::unlink(pattern.c_str());
            return;
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        // fclose flushes what fwrite buffered, so a full disk may show only here. It stands first
        // in the condition so that the stream is closed after a short write as well.
        if (std::fclose(stream) != 0 || !written) {
            ::unlink(pattern.c_str());
            return;
        }
        mPath = pattern;
    }
    ~ScratchFile() {
        if (!mPath.empty()) ::unlink(mPath.c_str());
    }
    // A copy would unlink the same file a second time, or while the other object still needs it.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

}  // namespace

std::vector<KeptDevice> KeepDevices(const CTarnAppMgr& manager) {
    std::vector<KeptDevice> devices;
    EachDevice(manager, [&](CTarnNodeList& list) {
        KeptDevice kept{list.GetStatus(), list.GetMode(), list.GetDeviceSays()};
        // A device without an audio node keeps zeros for its clock but still gets an entry, since
        // GiveDevicesBack matches by position alone.
        if (const CTarnAudioNode* audio = list.GetAudioNode()) {
            const CTarnWClkNode* clock = audio->GetWClkNode();
            kept.master = clock->IsMasterNode();
            kept.reportedMaster = clock->IsMasterNode2();
            kept.clockNumber = clock->GetWClockNo();
        }
        devices.push_back(kept);
    });
    return devices;
}

// Counts before it sets anything: with three kept devices and two in the model it returns false
// and neither device is touched.
bool GiveDevicesBack(CTarnAppMgr& manager, const std::vector<KeptDevice>& devices) {
    std::size_t count = 0;
    EachDevice(manager, [&](CTarnNodeList&) { ++count; });
    if (count != devices.size()) return false;
    auto kept = devices.begin();
    EachDevice(manager, [&](CTarnNodeList& list) {
        list.SetStatus(kept->status);
        list.SetMode(kept->mode);
        list.SetDeviceSays(kept->says);
        if (CTarnAudioNode* audio = list.GetAudioNode()) {
            CTarnWClkNode* clock = audio->GetWClkNode();
            clock->SetMaster(kept->master != 0);
            clock->SetReportedMaster(kept->reportedMaster);
            clock->SetWClockNo(kept->clockNumber);
        }
        ++kept;
    });
    return true;
}

KeptDocument CRoutaDoc::KeepDocument() {
    KeptDocument kept;
    char* buffer = nullptr;
    std::size_t size = 0;
    if (std::FILE* stream = open_memstream(&buffer, &size)) {
        const bool written = WriteDocument(stream, 0, {}, true, 0);
        // open_memstream settles buffer and size only on a flush or close, so the text is taken
        // after this.
        std::fclose(stream);
        if (written && buffer != nullptr) kept.text.assign(buffer, size);
        // The buffer is malloc's and ours to free, also when the write failed; the text then stays
        // empty, and PutDocumentBack returns at once.
        std::free(buffer);
    }
    kept.modified = mIsModified;
    kept.templateFlag = m_template;
    kept.addedNodes = m_manager.GetAddedNodeCount();
    kept.devices = KeepDevices(m_manager);
    return kept;
}

void CRoutaDoc::PutDocumentBack(const KeptDocument& kept) {
    if (kept.text.empty()) return;
    // Must outlive the load below, which reads the file by its path; it is unlinked when this
    // function returns.
    const ScratchFile file(kept.text);
    if (file.Path().empty()) return;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(file.Path().c_str()),
                                                           static_cast<CFIndex>(file.Path().size()), false);
    if (url == nullptr) return;
    XMLTarnDocInfo info;
    info.fileMgr = &m_fileMgr;
    CLoadACXMLData reader;
    const int loaded = reader.LoadACXMLData(url, &m_manager, &info, 0);
    // Released before the result is looked at, so that a failed load does not leak the URL.
    CFRelease(url);
    if (loaded != 0) return;
    // Nothing of the model Apply looked at is pointed at any more: its clock requests and the error watch's device.
    m_manager.DeleteClkMasMgr();
    m_manager.InitErrStatusParam();
    m_manager.SetInterfaceList(m_fileMgr.GetNumberOfInterface(), m_fileMgr.DetachInterfaceList());
    m_manager.SetConnectPlugUUIDData();
    // Walks the manager's buses, so it has to follow SetInterfaceList. If the device count
    // differs, nothing is given and the rest still runs.
    GiveDevicesBack(m_manager, kept.devices);
    m_manager.SetPropatylistData(false, false);
    m_manager.SetAddedNodeCount(kept.addedNodes);
    m_template = kept.templateFlag;
    PostJob(kJobReload);
    if (IRoutaDocWindow* window = DocWindow()) window->SetMPPrivateProp(this, false);
    // Last, so that the kept mark stands whatever the steps above did to it.
    SetModified(kept.modified);
}
