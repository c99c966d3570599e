/*
 * Carries a unit's configuration across a firmware flash. save() downloads the configuration while
 * the site is connected and writes it next to the firmware file. It then keeps the EEPROM and
 * SEEPROM images in memory, and restore() needs both. restore() waits for the restarted unit,
 * uploads the kept images, downloads them again and compares each item. The site is disconnected
 * after each transfer so that the port is free for others.
 */
#include "ConfigKeeper.h"
#include "OwnerOnlyFile.h"

#include "Clock.h"
#include "ItemDiff.h"
#include "Program.h"
#include "Site.h"
#include "SiteExport.h"
#include "SiteFile.h"
#include "WaitedConfigTransfer.h"
#include "modWait.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

QString ConfigKeeper::backupPath(const QString &firmwarePath, const QDateTime &when, bool enciphered)
{
    const QFileInfo firmware(firmwarePath);
    // completeBaseName drops only the last suffix, so "/fw/unit.v2.kff" gives "/fw/unit.v2 config
    // <date time>.ste". The time uses '-' between its parts.
    return firmware.absolutePath() + QLatin1Char('/') + firmware.completeBaseName() + QStringLiteral(" config ")
           + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))
           + (enciphered ? QStringLiteral(".ste") : QStringLiteral(".txt"));
}

bool ConfigKeeper::connect(int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    // The first attempt is made at once and the limit is checked only after a failure. With 60000
    // ms that is about 120 tries, and the last try can end after the limit.
    while (!m_site.Connect()) {
        if (waited.elapsed() >= limitMs)
            return false;
        modWait::Wait(500);
    }
    return true;
}

bool ConfigKeeper::save(const QString &firmwarePath, const QString &securityKey, QString &error)
{
    // The old copy is dropped first, so a failed save leaves restore() refusing with "no
    // configuration was saved" rather than restoring stale data.
    m_savedEE.reset();
    m_savedSEE.reset();
    m_savedPath.clear();
    if (!m_site.IsConnected() && !m_site.Connect()) {
        error = QStringLiteral("the unit does not answer the site");
        return false;
    }
    WaitedConfigTransfer transfer(m_program, m_site);
    const WaitedConfigTransfer::Result read = transfer.download();
    // The link is closed before the result is checked, so the site ends disconnected whether the
    // download worked or not.
    m_site.Disconnect();
    if (!read.whole()) {
        error = QStringLiteral("%1 items of the configuration did not arrive").arg(read.missed);
        return false;
    }

    const bool enciphered = !securityKey.isEmpty();
    const QString path = backupPath(firmwarePath, m_program.clock().now(), enciphered);
    SiteExport exporter(m_program);
    // A plain text leaves the access codes out; the enciphered site file keeps everything.
    const QByteArray text = exporter.exportText(enciphered, m_site.SiteIndex(), false);
    QSaveFile file(path);
    // The file is opened, filled and committed as one chain; a failure at any step stops the later
    // steps, and the target is then left as it was.
    const bool written = OwnerOnlyFile::open(file)
                         && (enciphered ? SiteFile::writeContainer(text, file, securityKey, m_program.clock().now())
                                        : file.write(text) == text.size())
                         && OwnerOnlyFile::commit(file);
    if (!written) {
        error = QStringLiteral("unable to write %1: %2").arg(path, file.errorString());
        return false;
    }
    // The images are kept only after the file is on disk, so restore() works only when a backup
    // file exists.
    m_savedEE = m_site.eeprom();
    m_savedSEE = m_site.seeprom();
    m_savedPath = path;
    return true;
}

bool ConfigKeeper::restore(QString &detail)
{
    if (!m_savedEE || !m_savedSEE) {
        detail = QStringLiteral("no configuration was saved");
        return false;
    }
    if (!connect(RestartLimitMs)) {
        detail = QStringLiteral("the unit did not come back within %1 s").arg(RestartLimitMs / 1000);
        return false;
    }
    // The minor version is padded to two digits: 3 and 7 give "3.07".
    m_restartedVersion = QStringLiteral("%1.%2")
                             .arg(m_site.eeprom().FirmWareVersionMajor)
                             .arg(m_site.eeprom().FirmWareVersionMinor, 2, 10, QLatin1Char('0'));
    // The unit's new firmware stays what the unit reports; everything else is the saved copy.
    const EEPromImage restarted = m_site.eeprom();
    // The saved images replace the site's images whole, and only the two firmware fields are
    // copied back from the restarted unit.
    m_site.eeprom() = *m_savedEE;
    m_site.eeprom().FirmWareVersionMajor = restarted.FirmWareVersionMajor;
    m_site.eeprom().FirmWareVersionMinor = restarted.FirmWareVersionMinor;
    m_site.seeprom() = *m_savedSEE;
    WaitedConfigTransfer transfer(m_program, m_site);
    const WaitedConfigTransfer::Result written = transfer.upload(UploadChoice{TransferMode::Everything, false});
    if (!written.whole()) {
        // The link is closed on this early return too, as on every path after connect().
        m_site.Disconnect();
        detail = QStringLiteral("%1 items were not written").arg(written.missed);
        return false;
    }
    const WaitedConfigTransfer::Result read = transfer.download();
    // The scope is taken before disconnecting, from the site as it stands after the read-back.
    const TransferScope scope{m_site.GetHWID(), m_site.CurExpanNum(), false};
    m_site.Disconnect();
    if (!read.whole()) {
        detail = QStringLiteral("%1 items did not read back").arg(read.missed);
        return false;
    }
    // The fresh read-back is compared with the kept copies. A single difference makes restore fail
    // and lists each item with its channel.
    const auto changed = ItemDiff::between(m_program, scope, m_site.GetPCBRev(), m_site.eeprom(), m_site.seeprom(),
                                           *m_savedEE, *m_savedSEE);
    if (!changed.empty()) {
        QStringList items;
        for (const ItemDiff::Difference &d : changed)
            items << QStringLiteral("%1 channel %2").arg(d.item).arg(d.channel);
        detail = QStringLiteral("%1 items differ: %2").arg(changed.size()).arg(items.join(QStringLiteral(", ")));
        return false;
    }
    detail = QStringLiteral("%1 items").arg(written.done);
    return true;
}
