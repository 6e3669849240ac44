#include "ui/TSaveDialog.h"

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
            return QStringLiteral("Folder");
        return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix().toUpper() + QStringLiteral(" file");
    }
};

} // namespace

// Before the dialog reads its settings in the base's constructor.
TSaveDialog::TSaveDialog(QWidget *parent) : QFileDialog(keepNoSettings(parent))
{
    // The program's own dialog, the same everywhere, so that it can be driven the same way.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    // The descriptions already say which files they show.
    setOption(QFileDialog::HideNameFilterDetails);
    static TNameOnlyIconProvider icons;
    setIconProvider(&icons);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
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

void TSaveDialog::setFilter(const QString &filter)
{
    const QStringList filters = qtNameFilters(filter);
    setNameFilters(filters);
    if (!filters.isEmpty())
        selectNameFilter(filters.first());
}

bool TSaveDialog::Execute()
{
    m_fileName.clear();
    if (exec() != QDialog::Accepted)
        return false;
    const QStringList files = selectedFiles();
    m_fileName = files.isEmpty() ? QString() : files.first();
    return !m_fileName.isEmpty();
}

TOpenDialog::TOpenDialog(QWidget *parent) : TSaveDialog(parent)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
}
