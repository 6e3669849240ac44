#include "ui/widgets/TSaveDialog.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QSettings>

namespace {

// The program keeps no settings between runs, but Qt's file dialog writes its history to the
// user's settings whenever one is destroyed. Those settings files go to a folder that cannot
// exist: one below the executable, which is a file. (Windows keeps them in the registry, which
// cannot be moved this way.) Returns parent, for the constructor's initializer.
QWidget *keepNoSettings(QWidget *parent)
{
    static const bool done = [] {
        const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/settings");
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(QSettings::NativeFormat, scope, nowhere);
            QSettings::setPath(QSettings::IniFormat, scope, nowhere);
        }
        return true;
    }();
    Q_UNUSED(done);
    return parent;
}

// Names a file's type by its name alone. Qt's own provider reads each file listed to guess its
// type, which blocks the dialog on files that never end (as root, /proc/kmsg) and costs a read per
// file of every folder shown.
class TNameOnlyIconProvider : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return TSaveDialog::tr("Folder");
        return info.suffix().isEmpty() ? TSaveDialog::tr("File")
                                       : TSaveDialog::tr("%1 file").arg(info.suffix().toUpper());
    }
};

} // namespace

TSaveDialog::TSaveDialog(QWidget *parent) : TSaveDialog(parent, QFileDialog::AcceptSave, QFileDialog::AnyFile) {}

TSaveDialog::TSaveDialog(QWidget *parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
    : QObject(parent), m_window(parent), m_acceptMode(mode), m_fileMode(fileMode)
{
}

QStringList TSaveDialog::qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &mask : masks)
            mask = mask.trimmed();
        filters << parts[i] + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

bool TSaveDialog::exec()
{
    m_fileName.clear();
    // Before the dialog reads its settings in its constructor.
    QFileDialog dialog(keepNoSettings(m_window));
    dialog.setObjectName(objectName());
    // The program's own dialog, the same everywhere, so that it can be driven the same way.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The descriptions already say which files they show.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    static TNameOnlyIconProvider icons;
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(m_acceptMode);
    dialog.setFileMode(m_fileMode);
    dialog.setDefaultSuffix(m_defaultExt);
    dialog.setNameFilters(m_filters);
    if (!m_filters.isEmpty())
        dialog.selectNameFilter(m_filters.first());
    // Each run opens where the last one left off, as one long-lived dialog would.
    if (!m_directory.isEmpty())
        dialog.setDirectory(m_directory);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_directory = dialog.directory().absolutePath();
    if (!accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    m_fileName = files.isEmpty() ? QString() : files.first();
    return !m_fileName.isEmpty();
}

TOpenDialog::TOpenDialog(QWidget *parent) : TSaveDialog(parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFile) {}
