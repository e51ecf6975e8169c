// The painting tools' state, remembered colours included.
#include "views/paint_tools.h"

#include <QSettings>

#include <algorithm>

namespace tessarine::views {

namespace {

const QString kPrimaryKey = QStringLiteral("paint/primaryColor");
const QString kSecondaryKey = QStringLiteral("paint/secondaryColor");

// A remembered colour as "#AARRGGBB"; anything unreadable gives fallback.
QColor storedColor(const QSettings& settings, const QString& key, const QColor& fallback)
{
    const QColor color = QColor::fromString(settings.value(key).toString());
    return color.isValid() ? color : fallback;
}

QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

PaintTools::PaintTools(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_primary(storedColor(settings, kPrimaryKey, QColor(0, 0, 0, 255)))
    , m_secondary(storedColor(settings, kSecondaryKey, QColor(0, 0, 0, 0)))
{
}

void PaintTools::setTool(Tool tool)
{
    if (tool == m_tool)
        return;
    if (tool == Tool::Picker)
        m_beforePicker = m_tool;
    m_tool = tool;
    Q_EMIT toolChanged(tool);
}

void PaintTools::setPrimary(const QColor& color)
{
    m_primary = color;
    storeColors();
}

void PaintTools::setSecondary(const QColor& color)
{
    m_secondary = color;
    storeColors();
}

QColor PaintTools::colorFor(Qt::MouseButton button) const
{
    return button == Qt::RightButton ? m_secondary : m_primary;
}

void PaintTools::swapColors()
{
    std::swap(m_primary, m_secondary);
    storeColors();
}

void PaintTools::pick(Qt::MouseButton button, const QColor& color)
{
    if (button == Qt::RightButton)
        setSecondary(color);
    else
        setPrimary(color);
    if (m_tool == Tool::Picker)
        setTool(m_beforePicker);
}

void PaintTools::setTolerance(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_tolerance)
        return;
    m_tolerance = percent;
    Q_EMIT toleranceChanged(percent);
}

void PaintTools::storeColors()
{
    m_settings.setValue(kPrimaryKey, m_primary.name(QColor::HexArgb));
    m_settings.setValue(kSecondaryKey, m_secondary.name(QColor::HexArgb));
    Q_EMIT colorsChanged();
}

imaging::Rgba toRgba(const QColor& color)
{
    const QRgb rgb = color.rgba();
    return { static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
        static_cast<std::uint8_t>(qBlue(rgb)), static_cast<std::uint8_t>(qAlpha(rgb)) };
}

QColor toColor(imaging::Rgba rgba)
{
    return QColor(rgba.r, rgba.g, rgba.b, rgba.a);
}

QString colorText(imaging::Rgba value)
{
    return QStringLiteral("#%1%2%3%4").arg(hex2(value.r), hex2(value.g), hex2(value.b), hex2(value.a));
}

QString pixelReadout(QPoint pixel, imaging::Rgba value)
{
    return QStringLiteral("%1, %2, %3").arg(pixel.x()).arg(pixel.y()).arg(colorText(value));
}

} // namespace tessarine::views
