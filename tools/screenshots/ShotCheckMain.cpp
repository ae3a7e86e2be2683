// tarn-shotcheck <renderer> <folder>: runs a screenshot renderer into the folder (emptied first) and checks what
// it wrote (ShotCheck.h). The renderer must end with 0. Each fault is one line on standard error; the exit status
// is 0 when there is none, 1 otherwise.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "ShotCheck.h"

namespace {

// A renderer draws a few windows offscreen; one that takes longer has hung.
constexpr int kRendererTimeoutMs = 120000;

// Why the renderer did not write its shots, or nothing when it ended well.
QString runRenderer(const QString& renderer, const QDir& folder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(renderer, {folder.absolutePath()});
    if (!process.waitForStarted()) return renderer + QStringLiteral(" could not be started");
    if (!process.waitForFinished(kRendererTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return renderer + QStringLiteral(" did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit) return renderer + QStringLiteral(" crashed");
    if (process.exitCode() != 0) return renderer + QStringLiteral(" ended with %1").arg(process.exitCode());
    return QString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarn-shotcheck <renderer> <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[2]));
    if ((folder.exists() && !folder.removeRecursively()) || !folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "tarn-shotcheck: %s cannot be emptied\n", argv[2]);
        return 2;
    }
    const QString failed = runRenderer(QString::fromLocal8Bit(argv[1]), folder);
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "tarn-shotcheck: %s\n", qPrintable(failed));
        return 1;
    }
    const tarn_shots::FolderCheck check = tarn_shots::CheckFolder(folder);
    for (const QString& fault : check.faults) std::fprintf(stderr, "tarn-shotcheck: %s\n", qPrintable(fault));
    std::printf("tarn-shotcheck: %lld shots, %lld faults\n", static_cast<long long>(check.shots),
                static_cast<long long>(check.faults.size()));
    return check.faults.isEmpty() ? 0 : 1;
}
