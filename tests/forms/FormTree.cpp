/*
 * Walks a live Qt widget tree and writes it as indented text lines, then compares such lines with
 * a list read from a text file. A dump recurses through widgets, layouts and layout items,
 * collecting lines and noting each visited widget and layout. That record lasts until the next
 * dump, and the search for unreached objects reads it, so a dump has to come first. Collapsed
 * widgets must be registered before the dump they are to affect. Reading margins, reading the
 * expected lines and comparing are static steps that share no state with the walk.
 */
#include "FormTree.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextStream>

namespace {

// Backslashes are doubled before the quotes are escaped; in the other order, the backslash added
// in front of a quote would itself be doubled. The text a"b becomes "a\"b", which tokens() reads
// back as part of one token.
QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

// The default format keeps six significant digits and drops trailing zeros, so 0.10 is written as
// 0.1 and 5.0 as 5.
QString num(double value)
{
    return QString::number(value);
}

// The tab widget that shows `widget` as one of its pages, if any: a page's
// parent is the tab widget's internal stack.
const QTabWidget* owningTabWidget(const QWidget* widget)
{
    const QWidget* stack = widget->parentWidget();
    if (!stack)
        return nullptr;
    // The cast yields null when the stack has no parent or the parent is another class. The
    // indexOf check then rules out widgets that sit at the same depth but are not pages.
    const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget());
    if (tabs && tabs->indexOf(const_cast<QWidget*>(widget)) >= 0)
        return tabs;
    return nullptr;
}

// Grid and form layouts are reported under their base class name, even when the object is a
// subclass. Other layouts give their own class name, such as QHBoxLayout.
QString layoutKind(const QLayout* layout)
{
    if (qobject_cast<const QGridLayout*>(layout))
        return QStringLiteral("QGridLayout");
    if (qobject_cast<const QFormLayout*>(layout))
        return QStringLiteral("QFormLayout");
    return QString::fromLatin1(layout->metaObject()->className());
}

// The order of these checks is the order of the fields in the line, and firstDifference() compares
// tokens by index, so moving a block breaks existing expected trees. The checks are not exclusive:
// a group box used as a tab page gets its tab field first and then its title.
QStringList widgetFields(const QWidget* widget)
{
    QStringList fields;
    if (const auto* window = qobject_cast<const QMainWindow*>(widget)) {
        fields << QStringLiteral("title=") + quoted(window->windowTitle())
               << QStringLiteral("size=%1x%2").arg(window->width()).arg(window->height())
               << QStringLiteral("minimumSize=%1x%2").arg(window->minimumWidth()).arg(window->minimumHeight());
    }
    if (const auto* menuBar = qobject_cast<const QMenuBar*>(widget)) {
        const QRect g = menuBar->geometry();
        fields << QStringLiteral("geometry=%1,%2,%3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    }
    if (const QTabWidget* tabs = owningTabWidget(widget))
        fields << QStringLiteral("tab=") + quoted(tabs->tabText(tabs->indexOf(const_cast<QWidget*>(widget))));
    if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
        fields << QStringLiteral("current=%1").arg(tabs->currentIndex());
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        fields << QStringLiteral("title=") + quoted(group->title());
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        fields << QStringLiteral("text=") + quoted(label->text());
    // The abstract base covers push buttons, check boxes and radio buttons at once. A button that
    // is not checkable reports false here and so gets no "checked" field.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        fields << QStringLiteral("text=") + quoted(button->text());
        if (button->isChecked())
            fields << QStringLiteral("checked");
    }
    if (const auto* spin = qobject_cast<const QSpinBox*>(widget)) {
        fields << QStringLiteral("range=%1..%2").arg(spin->minimum()).arg(spin->maximum())
               << QStringLiteral("step=%1").arg(spin->singleStep())
               << QStringLiteral("value=%1").arg(spin->value());
    }
    if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(widget)) {
        fields << QStringLiteral("range=%1..%2").arg(num(spin->minimum()), num(spin->maximum()))
               << QStringLiteral("step=") + num(spin->singleStep())
               << QStringLiteral("decimals=%1").arg(spin->decimals())
               << QStringLiteral("value=") + num(spin->value());
    }
    if (const auto* slider = qobject_cast<const QSlider*>(widget)) {
        fields << (slider->orientation() == Qt::Horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
               << QStringLiteral("range=%1..%2").arg(slider->minimum()).arg(slider->maximum())
               << QStringLiteral("value=%1").arg(slider->value());
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        fields << QStringLiteral("items=%1").arg(combo->count());
    // This attribute marks a widget that was disabled itself. One that is inactive only because
    // its parent is disabled does not carry it, so the field appears once, at the source.
    if (widget->testAttribute(Qt::WA_ForceDisabled))
        fields << QStringLiteral("disabled");
    return fields;
}

QString spacerLine(QSpacerItem* spacer)
{
    const QSize size = spacer->sizeHint();
    const QSizePolicy policy = spacer->sizePolicy();
    const QString sizeText = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const auto h = policy.horizontalPolicy();
    const auto v = policy.verticalPolicy();
    if (h == QSizePolicy::Expanding && v == QSizePolicy::Minimum)
        return QStringLiteral("QSpacerItem horizontal ") + sizeText;
    if (h == QSizePolicy::Minimum && v == QSizePolicy::Expanding)
        return QStringLiteral("QSpacerItem vertical ") + sizeText;
    // Other policy pairs are spelled out by enum key, for example "policy=Fixed,Minimum 20x40".
    const QMetaEnum names = QMetaEnum::fromType<QSizePolicy::Policy>();
    return QStringLiteral("QSpacerItem policy=%1,%2 %3")
        .arg(QString::fromLatin1(names.valueToKey(h)), QString::fromLatin1(names.valueToKey(v)), sizeText);
}

} // namespace

FormTree::FormTree(QHash<QString, QMargins> layoutMargins)
    : m_layoutMargins(std::move(layoutMargins))
{
}

// The pointer serves only as a lookup key and is not owned. The set is not cleared by dump(), so a
// widget stays collapsed for later dumps by the same object.
void FormTree::collapse(const QWidget* widget)
{
    m_collapsed.insert(widget);
}

QStringList FormTree::dump(const QWidget* root)
{
    // Results of an earlier dump are dropped so that one object can dump several trees in turn;
    // m_reached then describes only the latest one.
    m_lines.clear();
    m_reached.clear();
    dumpWidget(root, 0, QString());
    return m_lines;
}

void FormTree::add(int depth, const QString& text)
{
    m_lines << QString(depth * 2, u' ') + text;
}

void FormTree::dumpWidget(const QWidget* widget, int depth, const QString& position)
{
    m_reached.insert(widget);
    QStringList parts;
    // An unnamed widget adds an empty string here, which leaves two blanks in a row after the
    // join. tokens() skips the gap, so such a line has one token fewer.
    parts << QString::fromLatin1(widget->metaObject()->className()) << widget->objectName();
    if (!position.isEmpty())
        parts << position;
    parts << widgetFields(widget);
    add(depth, parts.join(u' '));
    // The test comes after the line is added and the widget is marked as reached, so a collapsed
    // widget still shows up itself and only its contents are left out.
    if (m_collapsed.contains(widget))
        return;

    // A main window is walked through its accessors, and the return keeps its internal layout out
    // of the dump.
    if (const auto* window = qobject_cast<const QMainWindow*>(widget)) {
        if (window->centralWidget())
            dumpWidget(window->centralWidget(), depth + 1, QString());
        // menuWidget() is used because menuBar() would create an empty menu bar when there is
        // none, and the dump would change the window it describes.
        if (window->menuWidget())
            dumpWidget(window->menuWidget(), depth + 1, QString());
        // statusBar() would likewise create a missing status bar, so an existing one is looked up
        // among the direct children.
        if (QStatusBar* status = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
            dumpWidget(status, depth + 1, QString());
        return;
    }
    // Pages are taken by tab index rather than through a layout; they get no position because
    // their own "tab=" field identifies them.
    if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            dumpWidget(tabs->widget(i), depth + 1, QString());
        return;
    }
    // Composite widgets lay out their own parts; only the form's layouts count.
    const bool composite = qobject_cast<const QStatusBar*>(widget) || qobject_cast<const QMenuBar*>(widget)
                           || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
                           || qobject_cast<const QAbstractScrollArea*>(widget);
    if (widget->layout() && !composite)
        dumpLayout(widget->layout(), depth + 1, QString());
}

void FormTree::dumpLayout(const QLayout* layout, int depth, const QString& position)
{
    m_reached.insert(layout);
    QStringList parts;
    parts << layoutKind(layout) << layout->objectName();
    if (!position.isEmpty())
        parts << position;
    // One factor is collected per item, spacers included, so the list lines up with the child
    // lines. Three items with only the second stretched give "stretch=0,1,0"; if every factor is 0
    // the field is omitted.
    if (const auto* box = qobject_cast<const QBoxLayout*>(layout)) {
        QStringList factors;
        bool anySet = false;
        for (int i = 0; i < box->count(); ++i) {
            factors << QString::number(box->stretch(i));
            anySet = anySet || box->stretch(i) != 0;
        }
        if (anySet)
            parts << QStringLiteral("stretch=") + factors.join(u',');
    }
    // A layout missing from the map gets no margins field, while one explicitly set to zero gets
    // "margins=0,0,0,0".
    const auto margins = m_layoutMargins.constFind(layout->objectName());
    if (margins != m_layoutMargins.constEnd()) {
        parts << QStringLiteral("margins=%1,%2,%3,%4")
                     .arg(margins->left()).arg(margins->top()).arg(margins->right()).arg(margins->bottom());
    }
    add(depth, parts.join(u' '));

    // The position is worked out here because a layout item does not know its own cell or row. An
    // item in row 1, column 0 that covers two columns gets "cell=1,0 span=1x2"; items of a box
    // layout get an empty position.
    for (int i = 0; i < layout->count(); ++i) {
        QString itemPosition;
        if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            itemPosition = QStringLiteral("cell=%1,%2").arg(row).arg(column);
            if (rowSpan != 1 || columnSpan != 1)
                itemPosition += QStringLiteral(" span=%1x%2").arg(rowSpan).arg(columnSpan);
        } else if (const auto* form = qobject_cast<const QFormLayout*>(layout)) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            const char* roleName = role == QFormLayout::LabelRole   ? "label"
                                   : role == QFormLayout::FieldRole ? "field"
                                                                    : "spanning";
            itemPosition = QStringLiteral("row=%1 role=%2").arg(row).arg(QLatin1String(roleName));
        }
        dumpItem(layout->itemAt(i), depth + 1, itemPosition);
    }
}

// Each of these accessors returns null unless the item is of that kind, so the first non-null one
// decides how it is written.
void FormTree::dumpItem(QLayoutItem* item, int depth, const QString& position)
{
    if (QWidget* widget = item->widget()) {
        dumpWidget(widget, depth, position);
    } else if (QLayout* layout = item->layout()) {
        dumpLayout(layout, depth, position);
    } else if (QSpacerItem* spacer = item->spacerItem()) {
        QString line = spacerLine(spacer);
        // spacerLine() starts with the class name, and the position goes directly after it:
        // "QSpacerItem horizontal 40x20" at "cell=0,1" becomes "QSpacerItem cell=0,1 horizontal
        // 40x20".
        if (!position.isEmpty())
            line.insert(QStringLiteral("QSpacerItem").size(), u' ' + position);
        add(depth, line);
    } else {
        add(depth, QStringLiteral("QLayoutItem ") + position);
    }
}

// Filters all descendants of root against the record of the last dump. An object is listed only if
// its container was reached, so a missed container is named once and not followed by everything
// inside it.
QStringList FormTree::unreached(const QWidget* root) const
{
    QStringList missing;
    const auto objects = root->findChildren<QObject*>();
    for (const QObject* object : objects) {
        if (m_reached.contains(object) || object->objectName().isEmpty()
            || object->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // Other named objects, such as actions, have no line in the tree and are not counted as
        // missing.
        if (!object->isWidgetType() && !qobject_cast<const QLayout*>(object))
            continue;
        // Only children of the form's plain containers count: composite widgets
        // (spin boxes, tab bars, graphics views) have named parts of their own.
        const QObject* container = object->parent();
        // The parent of a tab page is the internal stack, which the dump does not visit, so the
        // tab widget stands in as the container.
        if (qobject_cast<const QStackedWidget*>(container) && qobject_cast<const QTabWidget*>(container->parent()))
            container = container->parent();
        if (!container || !m_reached.contains(container))
            continue;
        const auto* containerWidget = qobject_cast<const QWidget*>(container);
        // Contents of a collapsed widget were left out on purpose.
        if (containerWidget && m_collapsed.contains(containerWidget))
            continue;
        // This compares the exact class name, unlike the casts elsewhere, so children of a
        // subclass of these containers are not listed.
        const QByteArray containerClass = container->metaObject()->className();
        if (containerClass != "QWidget" && containerClass != "QGroupBox" && containerClass != "QTabWidget")
            continue;
        missing << QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName();
    }
    return missing;
}

// On failure the map is empty and the error text is set if a pointer was given. On success the
// error string is left untouched, so a caller that tests it must pass in an empty one.
QHash<QString, QMargins> FormTree::marginsFromForm(const QString& headerPath, QString* error)
{
    QHash<QString, QMargins> margins;
    QFile file(headerPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot read ") + headerPath;
        return margins;
    }
    // Matches only calls with four literal integers, at the start of a line apart from blanks. The
    // line "gridLayout->setContentsMargins(0, 9, 0, 0);" stores left 0, top 9, right 0, bottom 0
    // under "gridLayout". The variable name becomes the key, which dumpLayout() looks up by
    // objectName.
    static const QRegularExpression call(
        QStringLiteral(R"(^\s*(\w+)->setContentsMargins\((-?\d+),\s*(-?\d+),\s*(-?\d+),\s*(-?\d+)\);)"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QRegularExpressionMatch m = call.match(in.readLine());
        if (m.hasMatch()) {
            margins.insert(m.captured(1), QMargins(m.captured(2).toInt(), m.captured(3).toInt(),
                                                   m.captured(4).toInt(), m.captured(5).toInt()));
        }
    }
    return margins;
}

// An unreadable file and a file holding only comments both give an empty list; only the error text
// tells them apart.
QStringList FormTree::readExpected(const QString& path, QString* error)
{
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot read ") + path;
        return lines;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // Only trailing blanks and tabs are cut. Leading blanks stay because they carry the depth
        // that firstDifference() compares.
        QString kept = line;
        while (kept.endsWith(u' ') || kept.endsWith(u'\t'))
            kept.chop(1);
        lines << kept;
    }
    return lines;
}

// Only blanks count; a tab ends the run.
int FormTree::indentation(const QString& line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == u' ')
        ++n;
    return n;
}

// Splits at blanks outside quotes, and a quote may open in the middle of a token. The line QLabel
// name text="a \"b\" c" gives three tokens, the last one with its quotes and backslashes intact.
// Runs of blanks, including the indentation, produce no empty tokens.
QStringList FormTree::tokens(const QString& line)
{
    QStringList result;
    QString current;
    bool inQuotes = false;
    bool hasToken = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            current += c;
            // The character after a backslash is taken along with it, so an escaped quote does not
            // end the quoted part.
            if (c == u'\\' && i + 1 < line.size()) {
                current += line.at(++i);
            } else if (c == u'"') {
                inQuotes = false;
            }
        } else if (c == u' ') {
            if (hasToken)
                result << current;
            current.clear();
            hasToken = false;
        } else {
            current += c;
            hasToken = true;
            if (c == u'"')
                inQuotes = true;
        }
    }
    // Emits the last token, which no blank follows; a quote left open runs to the end of the line
    // and ends up here too.
    if (hasToken)
        result << current;
    return result;
}

QString FormTree::firstDifference(const QStringList& expected, const QStringList& actual)
{
    const qsizetype common = qMin(expected.size(), actual.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QStringList want = tokens(expected.at(i));
        const QStringList got = tokens(actual.at(i));
        // Depth and token count must agree before tokens are compared, which also keeps got.at(t)
        // in range. A "*" therefore stands for exactly one token and cannot cover a missing name.
        bool same = indentation(expected.at(i)) == indentation(actual.at(i)) && want.size() == got.size();
        for (qsizetype t = 0; same && t < want.size(); ++t)
            same = want.at(t) == QLatin1String("*") || want.at(t) == got.at(t);
        if (!same) {
            // The number is filled in first and both lines go in with a single arg() call, so a
            // "%1" or "%2" inside a widget's text is not taken for a placeholder.
            return QStringLiteral("object %1 differs\n  expected: %2\n  actual:   %3")
                .arg(i + 1)
                .arg(expected.at(i), actual.at(i));
        }
    }
    // Reached only when the shared lines match, so the first surplus line is the difference. With
    // 5 expected and 3 actual lines, common is 3 and object 4 is reported as missing.
    if (expected.size() > common)
        return QStringLiteral("object %1 missing: %2").arg(common + 1).arg(expected.at(common));
    if (actual.size() > common)
        return QStringLiteral("object %1 not expected: %2").arg(common + 1).arg(actual.at(common));
    return QString();
}
