/*
 * Reads skin files made of bracketed sections and turns them into the application's style,
 * palette, style sheets and hand-drawn images. SkinFile keeps the raw text of each section, and
 * its methods read that text as a style sheet or as key = value lines when asked. CSkin holds the
 * current skin and remembers which section the dialogs and each skinned window use, so loading
 * another skin can apply them all again before skinChanged is emitted. Image sets work apart from
 * this: a section is compiled when opened, then drawn by handle, and keeps its images when the
 * skin changes. The unskinned look must be recorded before the first skin is applied, because
 * Exit() goes back to it.
 */
#include "gui/app/CSkin.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QWidget>
#include <optional>

#include "gui/app/DataFolders.h"

namespace kestrel {

// ---------------------------------------------------------------------------------------------
// Image descriptions

namespace {

// One image description in ready-to-draw form. The parts are independent layers: an empty
// optional, an empty stop list or a null picture means that the layer is not drawn, so a default
// SkinImage paints nothing.
struct SkinImage {
    int inset = 0;
    int radius = 0;
    std::optional<QColor> fill;
    QGradientStops stops;
    bool horizontal = false;
    QPixmap picture;
    // Held by shared pointer because a QSvgRenderer cannot be copied, while SkinImage is copied
    // into and out of hashes. When both svg and picture are set, the svg is drawn.
    std::shared_ptr<QSvgRenderer> svg;
    // Left, top, right and bottom borders of the picture that keep their size while the rest
    // stretches; all zero means that the whole picture is stretched.
    QMargins slice;
    std::optional<QColor> light;
    std::optional<QColor> border;
    int borderWidth = 1;
    std::optional<QColor> edgeTop, edgeBottom, edgeLeft, edgeRight;
    enum class Glyph { None, Up, Down } glyph = Glyph::None;
    QColor glyphColor;
};

// Accepts what QColor reads, such as "red" or "#336699". An empty or unknown text gives no value,
// which callers use to detect missing words as well.
std::optional<QColor> ParseColour(const QString& text) {
    const QColor c = QColor::fromString(text.trimmed());
    if (!c.isValid())
        return std::nullopt;
    return c;
}

// Writes *out only on success, so a bad number leaves the caller's default in place. Negative
// numbers count as bad: "-3" returns false.
bool ParseInt(const QString& text, int* out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && v >= 0)
        *out = v;
    return ok && v >= 0;
}

// Reads a direction, then either evenly spread colours ("vertical white gray black") or positions
// with colours ("vertical 0 white, 0.3 gray, 1 black"). The stops are gathered in a local list, so
// a failure leaves image.stops unchanged.
bool ParseGradient(const QString& text, SkinImage& image) {
    QString rest = text.trimmed();
    const int space = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
    if (space < 0)
        return false;
    const QString direction = rest.left(space).toLower();
    if (direction == QLatin1String("horizontal")) {
        image.horizontal = true;
    } else if (direction != QLatin1String("vertical")) {
        return false;
    }
    rest = rest.mid(space + 1).trimmed();
    QGradientStops stops;
    // A comma alone decides which form is read. A single position with its colour, without a
    // comma, is taken for two colours and fails on the number.
    if (rest.contains(QLatin1Char(','))) {
        for (const QString& part : rest.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList pair =
                part.trimmed().split(QRegularExpression(QStringLiteral("\\s+")));
            if (pair.size() != 2)
                return false;
            bool ok = false;
            const double pos = pair[0].toDouble(&ok);
            const auto colour = ParseColour(pair[1]);
            if (!ok || pos < 0 || pos > 1 || !colour)
                return false;
            stops.append({pos, *colour});
        }
    } else {
        const QStringList colours = rest.split(QRegularExpression(QStringLiteral("\\s+")));
        for (int i = 0; i < colours.size(); ++i) {
            const auto colour = ParseColour(colours[i]);
            if (!colour)
                return false;
            // Three colours land at 0, 0.5 and 1. A lone colour is put at 0 separately, since the
            // formula would divide by zero.
            stops.append({colours.size() == 1 ? 0.0 : double(i) / (colours.size() - 1), *colour});
        }
    }
    if (stops.isEmpty())
        return false;
    image.stops = stops;
    return true;
}

// Compiles one description; problems are appended to *problems.
SkinImage CompileImage(const QString& name, const QString& description, const QString& folder,
                       QStringList* problems) {
    // A bad property is reported and the others still take effect, so one mistake does not lose
    // the whole image. Properties are read from left to right, and a later one replaces an earlier
    // one of the same name.
    SkinImage image;
    auto problem = [&](const QString& what) {
        if (problems)
            problems->append(name + QStringLiteral(": ") + what);
    };
    for (const QString& rawItem : description.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString item = rawItem.trimmed();
        if (item.isEmpty())
            continue;
        const int colon = item.indexOf(QLatin1Char(':'));
        // Zero is refused as well as -1, since a leading colon leaves no property name. Only the
        // first colon separates, so the value may contain more of them.
        if (colon <= 0) {
            problem(QStringLiteral("\"%1\" is not a property").arg(item));
            continue;
        }
        const QString key = item.left(colon).trimmed().toLower();
        const QString value = item.mid(colon + 1).trimmed();
        bool ok = true;
        if (key == QLatin1String("inset")) {
            ok = ParseInt(value, &image.inset);
        } else if (key == QLatin1String("radius")) {
            ok = ParseInt(value, &image.radius);
        } else if (key == QLatin1String("fill")) {
            image.fill = ParseColour(value);
            ok = image.fill.has_value();
        } else if (key == QLatin1String("gradient")) {
            ok = ParseGradient(value, image);
        } else if (key == QLatin1String("light")) {
            image.light = ParseColour(value);
            ok = image.light.has_value();
        } else if (key == QLatin1String("border")) {
            // A colour and an optional width: "gray 2" draws two pixels, "gray" keeps the default
            // of one. More than two words, or a width of 0, are reported as a bad value.
            const QStringList parts = value.split(QRegularExpression(QStringLiteral("\\s+")));
            image.border = ParseColour(parts.value(0));
            ok = image.border.has_value() && parts.size() <= 2 &&
                 (parts.size() < 2 ||
                  (ParseInt(parts[1], &image.borderWidth) && image.borderWidth > 0));
        } else if (key == QLatin1String("border-top")) {
            image.edgeTop = ParseColour(value);
            ok = image.edgeTop.has_value();
        } else if (key == QLatin1String("border-bottom")) {
            image.edgeBottom = ParseColour(value);
            ok = image.edgeBottom.has_value();
        } else if (key == QLatin1String("border-left")) {
            image.edgeLeft = ParseColour(value);
            ok = image.edgeLeft.has_value();
        } else if (key == QLatin1String("border-right")) {
            image.edgeRight = ParseColour(value);
            ok = image.edgeRight.has_value();
        } else if (key == QLatin1String("glyph")) {
            // value() gives an empty string for a missing word, so a glyph without a colour fails
            // in ParseColour() instead of reading past the list.
            const QStringList parts = value.split(QRegularExpression(QStringLiteral("\\s+")));
            const QString shape = parts.value(0).toLower();
            const auto colour = ParseColour(parts.value(1));
            ok = parts.size() == 2 && colour &&
                 (shape == QLatin1String("up") || shape == QLatin1String("down"));
            if (ok) {
                image.glyph =
                    shape == QLatin1String("up") ? SkinImage::Glyph::Up : SkinImage::Glyph::Down;
                image.glyphColor = *colour;
            }
        } else if (key == QLatin1String("image")) {
            // A relative name is looked up in the skin's picture folder; an absolute path is used
            // as it stands.
            const QString file = QDir(folder).absoluteFilePath(value);
            if (value.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
                auto renderer = std::make_shared<QSvgRenderer>(file);
                ok = renderer->isValid();
                if (ok)
                    image.svg = renderer;
            } else {
                ok = image.picture.load(file);
            }
            if (!ok) {
                // Pictures get their own message, and the continue keeps the general "bad value"
                // message below from reporting the same item twice.
                problem(QStringLiteral("picture \"%1\" cannot be read").arg(value));
                continue;
            }
        } else if (key == QLatin1String("slice")) {
            const QStringList parts = value.split(QRegularExpression(QStringLiteral("\\s+")));
            // The four numbers go through a local array so that the slice is set as a whole or not
            // at all.
            int v[4] = {0, 0, 0, 0};
            ok = parts.size() == 4;
            for (int i = 0; ok && i < 4; ++i) ok = ParseInt(parts[i], &v[i]);
            if (ok)
                image.slice = QMargins(v[0], v[1], v[2], v[3]);
        } else {
            problem(QStringLiteral("unknown property \"%1\"").arg(key));
            continue;
        }
        if (!ok)
            problem(QStringLiteral("bad value \"%1\" for %2").arg(value, key));
    }
    return image;
}

// Paints from back to front: fill, gradient, picture, light lines, single edges, border, glyph. A
// later layer covers an earlier one, so a border hides the edge lines beneath it. The painter's
// state is saved and restored for the caller.
void DrawSkinImage(const SkinImage& image, QPainter& painter, const QRect& target) {
    // The inset comes off all four sides. A 20 x 10 target with an inset of 5 leaves 10 x 0, and
    // nothing is drawn.
    const QRect r = target.adjusted(image.inset, image.inset, -image.inset, -image.inset);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    painter.save();
    QPainterPath shape;
    if (image.radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        shape.addRoundedRect(QRectF(r), image.radius, image.radius);
    } else {
        shape.addRect(QRectF(r));
    }
    if (image.fill)
        painter.fillPath(shape, *image.fill);
    if (!image.stops.isEmpty()) {
        // QRect::right() and bottom() name the last pixel, one short of the real edge. For a left
        // of 0 and a width of 100, right() is 99 and the gradient has to end at 100.
        QLinearGradient gradient(r.topLeft(), image.horizontal ? QPointF(r.right() + 1, r.top())
                                                               : QPointF(r.left(), r.bottom() + 1));
        gradient.setStops(image.stops);
        painter.fillPath(shape, gradient);
    }
    if (image.svg || !image.picture.isNull()) {
        // This inner save keeps the rounded clip to the picture; the lines and the border drawn
        // afterwards must not be cut by it.
        painter.save();
        // Intersecting keeps a clip that the caller has set, where replacing it could paint
        // outside the area being updated.
        if (image.radius > 0)
            painter.setClipPath(shape, Qt::IntersectClip);
        if (image.svg) {
            image.svg->render(&painter, QRectF(r));
        } else if (!image.slice.isNull()) {
            // Corners keep their size and the parts between them stretch, so a small picture can
            // frame a target of another size.
            qDrawBorderPixmap(&painter, r, image.slice, image.picture);
        } else {
            painter.drawPixmap(r, image.picture);
        }
        painter.restore();
    }
    // Smoothing is switched off again so that the one-pixel lines below stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (image.light) {
        painter.setPen(QPen(*image.light, 1));
        // Shortens the light lines so that they stay clear of rounded corners: a radius of 6
        // starts them 4 pixels in, square corners 1 pixel in. They run one pixel inside the top
        // and left sides, leaving the outermost pixels to the border.
        const int inner = image.radius > 0 ? image.radius / 2 + 1 : 1;
        painter.drawLine(r.left() + inner, r.top() + 1, r.right() - inner, r.top() + 1);
        painter.drawLine(r.left() + 1, r.top() + inner, r.left() + 1, r.bottom() - inner);
    }
    auto edge = [&](const std::optional<QColor>& colour, QPoint a, QPoint b) {
        if (!colour)
            return;
        painter.setPen(QPen(*colour, 1));
        painter.drawLine(a, b);
    };
    edge(image.edgeTop, r.topLeft(), r.topRight());
    edge(image.edgeBottom, r.bottomLeft(), r.bottomRight());
    edge(image.edgeLeft, r.topLeft(), r.bottomLeft());
    edge(image.edgeRight, r.topRight(), r.bottomRight());
    if (image.border) {
        // A pen paints half its width on each side of its path. Pulling the outline in by that
        // half, 1 pixel for a width of 2, keeps the whole border inside r.
        const double half = image.borderWidth / 2.0;
        const QRectF outline = QRectF(r).adjusted(half, half, -half, -half);
        painter.setBrush(Qt::NoBrush);
        QPen pen(*image.border, image.borderWidth);
        // Qt's default join cuts corners off; a miter join keeps those of a square border sharp.
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        if (image.radius > 0) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.drawRoundedRect(outline, image.radius, image.radius);
        } else {
            painter.drawRect(outline);
        }
    }
    if (image.glyph != SkinImage::Glyph::None) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPointF c = QRectF(r).center();
        // s is half the width of the triangle and also its full height, taken from the shorter
        // side and at least 2. For 20 x 20 it is 4.4: an upward glyph is 8.8 wide, its tip 2.2
        // above the centre and its base 2.2 below.
        const double s = std::max(2.0, std::min(r.width(), r.height()) * 0.22);
        const double dir = image.glyph == SkinImage::Glyph::Up ? -1.0 : 1.0;
        const QPointF points[3] = {{c.x() - s, c.y() - dir * s / 2},
                                   {c.x() + s, c.y() - dir * s / 2},
                                   {c.x(), c.y() + dir * s / 2}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(image.glyphColor);
        painter.drawPolygon(points, 3);
    }
    painter.restore();
}

// The widget style of a skin: the style it names, with the standard icons of its [Icons]
// section (message box icons and the like) taken from the skin's pictures.
class SkinStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of base, so the caller must not delete it or use it for another
    // style.
    SkinStyle(QStyle* base, QHash<int, QIcon> icons)
        : QProxyStyle(base), icons_(std::move(icons)) {}
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        // Icons that the skin does not give come from the base style, so a skin may replace just a
        // few.
        const auto it = icons_.constFind(int(icon));
        if (it != icons_.constEnd())
            return *it;
        return QProxyStyle::standardIcon(icon, option, widget);
    }

private:
    QHash<int, QIcon> icons_;
};

// The [Icons] section: key = a standard icon's name without "SP_" (MessageBoxWarning), value =
// a picture in the skin's folder.
QHash<int, QIcon> SkinIcons(const SkinFile& skin, QStringList* problems) {
    // Bad entries are left out, so the base style's icon shows in their place; problems may be
    // null when nobody wants the report.
    QHash<int, QIcon> icons;
    const QMetaEnum names = QMetaEnum::fromType<QStyle::StandardPixmap>();
    const auto keys = skin.Keys(QStringLiteral("Icons"));
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        int value = -1;
        for (int i = 0; i < names.keyCount(); ++i) {
            // Compared without case because Keys() has lower-cased the name:
            // "SP_MessageBoxWarning" loses its first three characters and matches
            // "messageboxwarning".
            if (QString::fromLatin1(names.key(i)).mid(3).compare(it.key(), Qt::CaseInsensitive) ==
                0) {
                value = names.value(i);
            }
        }
        const QString file = QDir(skin.ImagesFolder()).absoluteFilePath(it.value());
        if (value < 0) {
            if (problems)
                problems->append(it.key() + QStringLiteral(": no such standard icon"));
            continue;
        }
        // QIcon accepts a missing file without an error. Unchecked, it would replace the base
        // style's icon with an empty one.
        if (!QFileInfo(file).isFile()) {
            if (problems) {
                problems->append(it.key() +
                                 QStringLiteral(": picture \"%1\" cannot be read").arg(it.value()));
            }
            continue;
        }
        icons.insert(value, QIcon(file));
    }
    return icons;
}

// A header must fill its line, start with a letter or underscore and contain no "=" or quotes.
// This lets style sheet text hold selectors such as QLabel[flat="true"] without starting a new
// section. The expression is built once, on the first call.
const QRegularExpression& SectionHeader() {
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[([A-Za-z_][A-Za-z0-9_.\\- ]*)\\]\\s*$"));
    return re;
}

// Keeps paths out of FindSkinFile(), which expects the bare name of a file lying directly in a
// search folder.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

}  // namespace

// The images of one opened set, compiled once when it is opened.
class SkinImageSet {
public:
    QHash<QString, SkinImage> images;  // by lower-cased name
};

// ---------------------------------------------------------------------------------------------
// SkinFile

bool SkinFile::Load(const QString& path, QString* error) {
    // Everything is read into locals, and the members are set only at the end. A failed load
    // therefore leaves the object as it was; error may be null.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark in front of the first header would keep that line from matching, and its
    // section would be lost.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QHash<QString, QString> sections;
    QString current;
    bool inSection = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString l = line;
        // Files with Windows line ends leave a carriage return after the split at the newline.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        const auto match = SectionHeader().match(l);
        if (match.hasMatch()) {
            // Section names are stored in lower case, and the lookups lower-case theirs too. A
            // name that appears twice is one section: the later lines are added to the earlier
            // ones.
            current = match.captured(1).trimmed().toLower();
            inSection = true;
            sections[current];  // an empty section still exists
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (inSection)
            sections[current] += l + QLatin1Char('\n');
    }
    if (sections.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 has no sections").arg(path);
        return false;
    }
    // Stored as an absolute path so that the picture folder, which is derived from it, does not
    // shift when the working directory changes.
    path_ = QFileInfo(path).absoluteFilePath();
    sections_ = std::move(sections);
    return true;
}

QString SkinFile::FileName() const {
    return QFileInfo(path_).fileName();
}

// Only the last extension is removed: "blue.dark.smf" gives "blue.dark".
QString SkinFile::Title() const {
    return QFileInfo(path_).completeBaseName();
}

QString SkinFile::DisplayName() const {
    const QString name = Keys(QStringLiteral("Skin")).value(QStringLiteral("name"));
    return name.isEmpty() ? Title() : name;
}

QString SkinFile::StyleName() const {
    return Keys(QStringLiteral("Skin")).value(QStringLiteral("style"));
}

// Without an images key the folder is named after the skin file and lies beside it: "blue.smf"
// uses "blue". A relative folder counts from the skin file's own folder.
QString SkinFile::ImagesFolder() const {
    QString folder = Keys(QStringLiteral("Skin")).value(QStringLiteral("images"));
    if (folder.isEmpty())
        folder = Title();
    return QDir::cleanPath(QFileInfo(path_).absoluteDir().absoluteFilePath(folder));
}

bool SkinFile::HasSection(const QString& section) const {
    return sections_.contains(section.toLower());
}

// A missing section gives an empty sheet, not an error. %IMAGES% becomes an absolute folder
// because Qt would otherwise look for relative picture paths from the working directory.
QString SkinFile::StyleSheet(const QString& section) const {
    QString sheet = sections_.value(section.toLower());
    sheet.replace(QStringLiteral("%IMAGES%"), ImagesFolder());
    return sheet;
}

// Reads a section as key = value lines, skipping blank lines, lines starting with ";" or "#" and
// lines without a key. "Name = Blue" gives "name" and "Blue": keys are lower-cased, values keep
// their case. A repeated key keeps its last value, and the hash does not keep the order of the
// lines.
QHash<QString, QString> SkinFile::Keys(const QString& section) const {
    QHash<QString, QString> keys;
    const QString text = sections_.value(section.toLower());
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.isEmpty() || l.startsWith(QLatin1Char(';')) || l.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        keys.insert(l.left(eq).trimmed().toLower(), l.mid(eq + 1).trimmed());
    }
    return keys;
}

// Starts from base and replaces just the roles the skin names, so a short [Palette] section still
// gives a complete palette.
QPalette SkinFile::Palette(const QPalette& base) const {
    QPalette palette = base;
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    auto findRole = [&](const QString& name) -> int {
        for (int i = 0; i < roles.keyCount(); ++i) {
            if (name.compare(QLatin1String(roles.key(i)), Qt::CaseInsensitive) == 0) {
                return roles.value(i);
            }
        }
        return -1;
    };
    QSet<int> disabledGiven;
    const auto keys = Keys(QStringLiteral("Palette"));
    // Plain roles first, so that group-specific entries win whatever the order of the lines.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            QString name = it.key();
            std::optional<QPalette::ColorGroup> group;
            if (name.startsWith(QLatin1String("disabled."))) {
                group = QPalette::Disabled;
                // "disabled." and "inactive." are both nine characters long, so the same cut
                // leaves the role name in either case.
                name = name.mid(9);
            } else if (name.startsWith(QLatin1String("inactive."))) {
                group = QPalette::Inactive;
                name = name.mid(9);
            }
            // Pass 0 skips entries with a group and pass 1 skips those without. "text" is handled
            // in pass 0 and "disabled.text" in pass 1, so the second one lasts.
            if ((pass == 0) == group.has_value())
                continue;
            const int role = findRole(name);
            const auto colour = ParseColour(it.value());
            // NoRole and the end marker NColorRoles are names in the enum but not colours that can
            // be set. They are skipped along with unknown names and unreadable colours.
            if (role < 0 || role >= QPalette::NColorRoles || role == QPalette::NoRole || !colour) {
                continue;
            }
            if (group) {
                palette.setColor(*group, QPalette::ColorRole(role), *colour);
                if (*group == QPalette::Disabled)
                    disabledGiven.insert(role);
            } else {
                // A plain role sets all three groups, which would wipe out a group entry made
                // before it; hence the two passes.
                palette.setColor(QPalette::All, QPalette::ColorRole(role), *colour);
            }
        }
    }
    // Disabled texts the skin does not give are blended half-way into their background.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> texts[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button}};
    for (const auto& [text, back] : texts) {
        if (disabledGiven.contains(text))
            continue;
        // The active colours are read after both passes, so they already include the skin's own.
        // Black text on a white base gives (0 + 255) / 2 = 127 per channel, a middle gray.
        const QColor a = palette.color(QPalette::Active, text);
        const QColor b = palette.color(QPalette::Active, back);
        palette.setColor(QPalette::Disabled, text,
                         QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2,
                                (a.blue() + b.blue()) / 2));
    }
    return palette;
}

// Runs the code that also builds the icons for the application style and throws the icons away, so
// the report matches what a real load would leave out.
QStringList CheckIcons(const SkinFile& skin) {
    QStringList problems;
    SkinIcons(skin, &problems);
    return problems;
}

QStringList CheckImageSet(const SkinFile& skin, const QString& setName) {
    QStringList problems;
    if (!skin.HasSection(setName)) {
        problems.append(QStringLiteral("no section [%1]").arg(setName));
        return problems;
    }
    // Uses the same compile step as OpenImageSet(), but collects the problems that one discards.
    const auto keys = skin.Keys(setName);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        CompileImage(it.key(), it.value(), skin.ImagesFolder(), &problems);
    }
    return problems;
}

QString SkinFileEntry::Title() const {
    return QFileInfo(fileName).completeBaseName();
}

// ---------------------------------------------------------------------------------------------
// Looking skins up

CSkin& CSkin::Instance() {
    static CSkin skin;
    return skin;
}

QStringList CSkin::SearchFolders() const {
    // A list that has been set replaces the data folders altogether; setting an empty list brings
    // them back.
    if (!searchFolders_.isEmpty())
        return searchFolders_;
    QStringList folders;
    for (const QString& base : DataSearchFolders()) {
        const QFileInfo info(QDir(base).filePath(QStringLiteral("skin")));
        if (!info.isDir())
            continue;
        // Canonical paths make a folder that is reached twice, for example through a symbolic
        // link, count once. The order is kept, since earlier folders win.
        const QString canonical = info.canonicalFilePath();
        if (!folders.contains(canonical))
            folders.append(canonical);
    }
    return folders;
}

void CSkin::SetSearchFolders(const QStringList& folders) {
    searchFolders_ = folders;
}

// Lists names in order within each folder. A file hides one of the same name in a later folder, so
// the path shown for a name is also the one FindSkinFile() gives.
QList<SkinFileEntry> CSkin::ListSkinFiles() const {
    QList<SkinFileEntry> found;
    QSet<QString> names;
    for (const QString& folder : SearchFolders()) {
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& f : files) {
            if (f.suffix().compare(QLatin1String("smf"), Qt::CaseInsensitive) != 0)
                continue;
            if (names.contains(f.fileName()))
                continue;
            names.insert(f.fileName());
            found.append({f.fileName(), f.absoluteFilePath()});
        }
    }
    return found;
}

SkinFileEntry CSkin::FindSkinFile(const QString& fileName) const {
    // An empty entry, recognised by its empty path, means that nothing was found.
    if (!IsPlainFileName(fileName))
        return {};
    const QStringList folders = SearchFolders();
    // All folders are tried for the exact name before any is tried without regard to case. An
    // exact match in the last folder thus beats a near match in the first.
    for (const QString& folder : folders) {
        const QFileInfo f(QDir(folder).filePath(fileName));
        if (f.isFile() && f.isReadable())
            return {f.fileName(), f.absoluteFilePath()};
    }
    // Skin names written on another system may differ in case only.
    for (const QString& folder : folders) {
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& f : files) {
            if (f.fileName().compare(fileName, Qt::CaseInsensitive) == 0) {
                return {f.fileName(), f.absoluteFilePath()};
            }
        }
    }
    return {};
}

// Tries the configured name, or the default name when none is set, then falls back to the first
// skin listed. The entry is empty only when that list is empty too.
SkinFileEntry CSkin::ChooseStartupSkin(const QString& setting) const {
    const QString wanted = setting.isEmpty() ? DefaultSkinFileName() : setting;
    SkinFileEntry entry = FindSkinFile(wanted);
    if (!entry.path.isEmpty())
        return entry;
    const auto all = ListSkinFiles();
    return all.isEmpty() ? SkinFileEntry{} : all.first();
}

// ---------------------------------------------------------------------------------------------
// The skin operations

void CSkin::Init(QApplication* app) {
    // Runs once until Exit(). Recording again while a skin is on would store the skinned look as
    // the plain one.
    if (initialised_ || !app)
        return;
    initialised_ = true;
    plainPalette_ = QApplication::palette();
    plainStyle_ = QApplication::style() ? QApplication::style()->name() : QString();
}

bool CSkin::LoadSkinFile(const QString& path) {
    // Loads into a new object, so a file that cannot be read leaves the current skin in use. It
    // also means that loading the same path again counts as a new skin in ApplyDialogs(), and
    // edits to the file take effect.
    auto skin = std::make_shared<SkinFile>();
    if (!skin->Load(path))
        return false;
    if (!initialised_)
        Init(qApp);
    current_ = std::move(skin);
    if (!dialogSection_.isEmpty())
        ApplyDialogs();
    // The windows are held by QPointer, which turns null when a window is destroyed; such entries
    // are passed over.
    for (const auto& [window, section] : skinnedWindows_) {
        if (window)
            ApplyWindow(window, section);
    }
    // Attached windows get no style sheet here, just a repaint.
    for (const auto& window : attached_) {
        if (window)
            window->update();
    }
    // Emitted last, so that listeners already find the new skin in place.
    Q_EMIT skinChanged();
    return true;
}

void CSkin::ApplyDialogs() {
    if (!qApp || !current_)
        return;
    // Skinning the same file and section again changes nothing (the settings dialog loads a
    // skin, which reskins, and then asks for the dialogs' section once more).
    if (appliedSkin_ == current_ && appliedSection_ == dialogSection_)
        return;
    // Noted before the work starts, so that a nested call for the same skin and section returns at
    // once.
    appliedSkin_ = current_;
    appliedSection_ = dialogSection_;
    const QString style = current_->StyleName();
    // A skin that names no style gets the plain one, not whatever the skin before it had set.
    const QString wantedStyle = style.isEmpty() ? plainStyle_ : style;
    QStyle* base = wantedStyle.isEmpty() ? nullptr : QStyleFactory::create(wantedStyle);
    // An unknown style name gives a null base, and the style in use then stays.
    if (base) {
        // The application takes ownership of the new style and deletes the one it replaces, so a
        // fresh one is made for each skin with that skin's icons.
        QApplication::setStyle(new SkinStyle(base, SkinIcons(*current_, nullptr)));
        appliedStyle_ = wantedStyle;
    }
    // Must follow setStyle(), because it starts from the new style's standard palette. Starting
    // there also keeps the colours of an earlier skin from lingering.
    QApplication::setPalette(current_->Palette(QApplication::style()->standardPalette()));
    qApp->setStyleSheet(current_->StyleSheet(dialogSection_));
}

void CSkin::ApplyWindow(QWidget* window, const QString& section) {
    window->setStyleSheet(current_ ? current_->StyleSheet(section) : QString());
}

void CSkin::SkinDialogs(const QString& section) {
    if (section.isEmpty())
        return;
    // The section is remembered even when no skin is loaded yet; LoadSkinFile() then applies it.
    dialogSection_ = section;
    ApplyDialogs();
}

// A window has one entry, so calling this again just changes its section. It may be called before
// a skin is loaded, in which case the style sheet follows with LoadSkinFile().
void CSkin::SkinWindow(QWidget* window, const QString& section) {
    if (!window)
        return;
    bool known = false;
    for (auto& entry : skinnedWindows_) {
        if (entry.first == window) {
            entry.second = section;
            known = true;
        }
    }
    if (!known)
        skinnedWindows_.append({QPointer<QWidget>(window), section});
    if (current_)
        ApplyWindow(window, section);
}

void CSkin::AttachWindow(QWidget* window, int /*flags*/) {
    if (!window || IsAttached(window))
        return;
    // Entries of destroyed windows have turned null and are swept out here, so the list does not
    // grow with them.
    attached_.removeAll(QPointer<QWidget>());
    attached_.append(window);
}

void CSkin::DetachWindow(QWidget* window) {
    attached_.removeAll(QPointer<QWidget>(window));
    attached_.removeAll(QPointer<QWidget>());
}

bool CSkin::IsAttached(const QWidget* window) const {
    for (const auto& w : attached_) {
        // The null test keeps a destroyed window's entry from matching a null argument.
        if (w && w == window)
            return true;
    }
    return false;
}

// Returns 0 when there is no skin or no such section. Bad properties are ignored here;
// CheckImageSet() is the way to hear of them.
int CSkin::OpenImageSet(QWidget* /*window*/, const QString& setName) {
    if (!current_ || !current_->HasSection(setName))
        return 0;
    auto set = std::make_shared<SkinImageSet>();
    const auto keys = current_->Keys(setName);
    const QString folder = current_->ImagesFolder();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        set->images.insert(it.key(), CompileImage(it.key(), it.value(), folder, nullptr));
    }
    // Numbers only go up, and neither closing a set nor Exit() gives them back, so an old handle
    // finds nothing instead of another set's images.
    const int handle = nextHandle_++;
    imageSets_[handle] = std::move(set);
    return handle;
}

void CSkin::CloseImageSet(int handle) {
    // Erasing an unknown or already closed handle does nothing.
    imageSets_.erase(handle);
}

bool CSkin::HasImage(int handle, const QString& imageName) const {
    const auto it = imageSets_.find(handle);
    // Image names were lower-cased by Keys(), so the lookup has to do the same.
    return it != imageSets_.end() && it->second->images.contains(imageName.toLower());
}

// False means that the handle or the name is unknown and nothing was painted, so the caller can
// draw something of its own. True means that the image was found, even if its inset leaves no room
// to paint.
bool CSkin::DrawImage(int handle, const QString& imageName, QPainter& painter,
                      const QRect& rect) const {
    const auto it = imageSets_.find(handle);
    if (it == imageSets_.end())
        return false;
    const auto image = it->second->images.constFind(imageName.toLower());
    if (image == it->second->images.constEnd())
        return false;
    DrawSkinImage(*image, painter, rect);
    return true;
}

// Takes the skin off everything and forgets the windows, the sections and the open image sets, so
// handles from before are no longer valid.
void CSkin::Exit() {
    imageSets_.clear();
    for (const auto& [window, section] : skinnedWindows_) {
        if (window)
            window->setStyleSheet(QString());
    }
    skinnedWindows_.clear();
    attached_.clear();
    if (qApp && initialised_) {
        qApp->setStyleSheet(QString());
        // The style is put back only if a skin had replaced it; otherwise the running style is
        // left alone.
        if (!plainStyle_.isEmpty() && !appliedStyle_.isEmpty())
            QApplication::setStyle(plainStyle_);
        appliedStyle_.clear();
        QApplication::setPalette(plainPalette_);
    }
    appliedSkin_.reset();
    appliedSection_.clear();
    // Noted before the reset so that the signal goes out only when a skin was really removed, and
    // after all state is cleared.
    const bool hadSkin = current_ != nullptr;
    current_.reset();
    dialogSection_.clear();
    // Lets a later Init() or LoadSkinFile() record the plain look afresh.
    initialised_ = false;
    if (hadSkin)
        Q_EMIT skinChanged();
}

QString CSkin::CurrentSkinPath() const {
    return current_ ? current_->Path() : QString();
}

QString CSkin::CurrentSkinFileName() const {
    return current_ ? current_->FileName() : QString();
}

}  // namespace kestrel
