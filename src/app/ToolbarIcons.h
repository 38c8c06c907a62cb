#pragma once
// Toolbar 142: its buttons in order, with the separators (command id 0), their tool tips and the
// program's own icons (compiled-in resources, res/icons/toolbar/).

namespace kestrel {

struct ToolbarButton {
    int commandId;        // 0: a separator
    const char* icon;     // resource path of the icon
    const char* toolTip;  // UTF-8
};

inline constexpr ToolbarButton kToolbar142[] = {
    {57607, ":/icons/toolbar/print.svg", "打印"},
    {57609, ":/icons/toolbar/print-preview.svg", "打印预览"},
    {0, nullptr, nullptr},
    {32807, ":/icons/toolbar/bar2d.svg", "二维条状图"},
    {32805, ":/icons/toolbar/line2d.svg", "二维连线图"},
    {32806, ":/icons/toolbar/pie2d.svg", "二维饼状图"},
    {32813, ":/icons/toolbar/stacked2d.svg", "二维条状叠加图"},
    {0, nullptr, nullptr},
    {32811, ":/icons/toolbar/bar3d.svg", "三维条状图"},
    {32814, ":/icons/toolbar/line3d.svg", "三维连线图"},
    {32815, ":/icons/toolbar/pie3d.svg", "三维饼状图"},
    {32816, ":/icons/toolbar/stacked3d.svg", "三维条状叠加图"},
    {0, nullptr, nullptr},
    {32832, ":/icons/toolbar/calculator.svg", "计算器"},
    {32833, ":/icons/toolbar/notepad.svg", "记事本"},
    {57664, ":/icons/toolbar/about.svg", "关于"},
};

// The application icon.
inline constexpr const char* kApplicationIcon = ":/icons/kestrel.svg";

}  // namespace kestrel
