#!/usr/bin/env python3
"""Writes the shipped skins (skin/*.smf) and their small pictures from one template.

The three skins share their layout and differ in colours only, so they are kept here as colour
tables over one style sheet template. Edit the tables or the template, then run
    python3 res/make_skins.py
and commit the written files. The file format is described at the top of src/gui/app/CSkin.h.
"""
import os
import string

HERE = os.path.dirname(os.path.abspath(__file__))

SKINS = {
    "xpsteel": {
        "name": "XP 钢蓝",
        # palette
        "window": "#e9edf2", "text": "#1f2a36", "base": "#ffffff", "alt": "#f2f5f8",
        "button": "#e4e9ef", "light": "#ffffff", "midlight": "#f3f5f8", "mid": "#b4bfcc",
        "dark": "#8a98a8", "shadow": "#5c6b7c", "hl": "#3a6ea5", "hltext": "#ffffff",
        "tipbase": "#fffbe6", "placeholder": "#8a96a3", "link": "#2d5f97",
        # dialog surfaces
        "dlg_top": "#f2f5f8", "dlg_bottom": "#e2e7ee", "group_border": "#b3bfcc",
        "group_title": "#234a78", "group_fill": "rgba(255, 255, 255, 90)",
        # buttons
        "btn_border": "#7f8fa3", "btn_top": "#ffffff", "btn_mid": "#eef2f6", "btn_bottom": "#d5dde6",
        "btn_hover_border": "#3a6ea5", "btn_hover_top": "#f9fcff", "btn_hover_bottom": "#d8e6f4",
        "btn_down_top": "#c6d4e4", "btn_down_bottom": "#e4eaf1", "btn_default_border": "#2f5d8f",
        "disabled_text": "#98a3af", "disabled_border": "#c5cdd6", "disabled_fill": "#eef1f4",
        # fields
        "field_border": "#9aa8b8", "focus": "#3a6ea5", "field_disabled": "#f0f2f5",
        "arrow": "#34485e", "dropdown_sep": "#c5ced8",
        # lists
        "header_top": "#f8fafc", "header_bottom": "#dfe5ec", "header_line": "#b8c3cf",
        "grid": "#d8dee6",
        # main window
        "frame_bg": "#d9e0e8", "bar_top": "#f6f8fa", "bar_bottom": "#dde4eb", "bar_line": "#aab6c3",
        "menu_bg": "#fbfcfd", "menu_border": "#8a98a8", "menu_sep": "#cdd4dc",
        "tool_hover_border": "#7f9cc0", "tool_hover_top": "#fdfeff", "tool_hover_bottom": "#d6e4f3",
        "tool_down": "#c2d3e7", "tool_down_border": "#5f82ad", "splitter": "#c8d1db",
        # navigation bar
        "ob_back": "0 #dfe6ee, 1 #c5d0dc",
        "ob_folder": "#fdfdfe #e0e6ed", "ob_folder_line": "#95a4b6",
        "ob_selected": "#e9f0f8 #c3d3e6", "ob_selected_line": "#6f87a3",
        "ob_hover": "#ffffff #e6eef7", "ob_hover_border": "#7f9cc0",
        "ob_item_hover_fill": "#8cffffff", "ob_item_hover_border": "#7f9cc0",
        "ob_item_down_fill": "#603a6ea5", "ob_item_down_border": "#3a6ea5",
        "ob_arrow": "#ffffff #d9e1ea", "ob_arrow_down": "#bfcfe2 #e2e9f1",
        "ob_arrow_border": "#7d8ea3", "ob_glyph": "#2c3e52",
    },
    "olive": {
        "name": "XP 橄榄绿",
        "window": "#eeeee2", "text": "#2b2d1f", "base": "#ffffff", "alt": "#f5f5ec",
        "button": "#e9e9da", "light": "#ffffff", "midlight": "#f4f4ea", "mid": "#bdbfa4",
        "dark": "#92957a", "shadow": "#64674e", "hl": "#6f8a3c", "hltext": "#ffffff",
        "tipbase": "#fffde8", "placeholder": "#909379", "link": "#56702a",
        "dlg_top": "#f4f4ea", "dlg_bottom": "#e4e4d3", "group_border": "#bcbf9f",
        "group_title": "#4d6324", "group_fill": "rgba(255, 255, 255, 90)",
        "btn_border": "#8e9370", "btn_top": "#ffffff", "btn_mid": "#f1f1e6", "btn_bottom": "#dcddc6",
        "btn_hover_border": "#6f8a3c", "btn_hover_top": "#fdfff7", "btn_hover_bottom": "#e0e8c9",
        "btn_down_top": "#d2d8b8", "btn_down_bottom": "#ebeddd", "btn_default_border": "#5a7231",
        "disabled_text": "#a2a48f", "disabled_border": "#cfd0bd", "disabled_fill": "#f0f0e6",
        "field_border": "#a4a78a", "focus": "#6f8a3c", "field_disabled": "#f2f2ea",
        "arrow": "#4a4d36", "dropdown_sep": "#cdcfb9",
        "header_top": "#fafaf4", "header_bottom": "#e3e4d2", "header_line": "#c1c3a9",
        "grid": "#dfe0d0",
        "frame_bg": "#e0e0cf", "bar_top": "#f8f8f0", "bar_bottom": "#e2e3d0", "bar_line": "#b4b79a",
        "menu_bg": "#fcfcf8", "menu_border": "#92957a", "menu_sep": "#d4d5c3",
        "tool_hover_border": "#93a56b", "tool_hover_top": "#fefff9", "tool_hover_bottom": "#e2eacb",
        "tool_down": "#d3dcb6", "tool_down_border": "#6f8a3c", "splitter": "#cfd0bb",
        "ob_back": "0 #e7e8d8, 1 #d0d2b9",
        "ob_folder": "#fdfdf9 #e5e6d4", "ob_folder_line": "#a3a688",
        "ob_selected": "#eef2df #cfd9b0", "ob_selected_line": "#7d8f55",
        "ob_hover": "#ffffff #eef2e0", "ob_hover_border": "#93a56b",
        "ob_item_hover_fill": "#8cffffff", "ob_item_hover_border": "#93a56b",
        "ob_item_down_fill": "#606f8a3c", "ob_item_down_border": "#6f8a3c",
        "ob_arrow": "#ffffff #e2e3d0", "ob_arrow_down": "#d3dcb6 #ebeddd",
        "ob_arrow_border": "#8e9370", "ob_glyph": "#3f4230",
    },
    "silver": {
        "name": "XP 银色",
        "window": "#eeeef1", "text": "#24262c", "base": "#ffffff", "alt": "#f4f4f7",
        "button": "#e8e8ec", "light": "#ffffff", "midlight": "#f5f5f7", "mid": "#bcbdc6",
        "dark": "#9496a2", "shadow": "#666874", "hl": "#5d6b8c", "hltext": "#ffffff",
        "tipbase": "#fdfdf2", "placeholder": "#92949e", "link": "#4a5a7e",
        "dlg_top": "#f6f6f8", "dlg_bottom": "#e3e3e8", "group_border": "#bfc0c9",
        "group_title": "#444c62", "group_fill": "rgba(255, 255, 255, 100)",
        "btn_border": "#8f919c", "btn_top": "#ffffff", "btn_mid": "#f2f2f5", "btn_bottom": "#dcdce2",
        "btn_hover_border": "#5d6b8c", "btn_hover_top": "#ffffff", "btn_hover_bottom": "#dfe2ea",
        "btn_down_top": "#cfd1da", "btn_down_bottom": "#eaebef", "btn_default_border": "#4d5874",
        "disabled_text": "#a3a4ad", "disabled_border": "#d0d1d7", "disabled_fill": "#f1f1f4",
        "field_border": "#a6a8b2", "focus": "#5d6b8c", "field_disabled": "#f2f2f5",
        "arrow": "#3c3f48", "dropdown_sep": "#d0d1d8",
        "header_top": "#fbfbfc", "header_bottom": "#e2e2e7", "header_line": "#c3c4cc",
        "grid": "#e0e0e6",
        "frame_bg": "#dfdfe5", "bar_top": "#fafafb", "bar_bottom": "#e1e1e6", "bar_line": "#b5b6bf",
        "menu_bg": "#fdfdfd", "menu_border": "#9496a2", "menu_sep": "#d6d7dc",
        "tool_hover_border": "#9099b1", "tool_hover_top": "#ffffff", "tool_hover_bottom": "#e0e3eb",
        "tool_down": "#d0d4de", "tool_down_border": "#6c7896", "splitter": "#d0d0d7",
        "ob_back": "0 #ebebef, 1 #d3d4db",
        "ob_folder": "#fefefe #e4e4e9", "ob_folder_line": "#a7a8b2",
        "ob_selected": "#f0f1f5 #d2d5df", "ob_selected_line": "#7a8094",
        "ob_hover": "#ffffff #eceef3", "ob_hover_border": "#9099b1",
        "ob_item_hover_fill": "#8cffffff", "ob_item_hover_border": "#9099b1",
        "ob_item_down_fill": "#605d6b8c", "ob_item_down_border": "#5d6b8c",
        "ob_arrow": "#ffffff #e1e1e6", "ob_arrow_down": "#d0d4de #eaebef",
        "ob_arrow_border": "#8f919c", "ob_glyph": "#34363e",
    },
}

TEMPLATE = """; $name: a skin of the Kestrel stock ledger.
; Written by res/make_skins.py; the format is described at the top of src/gui/app/CSkin.h.

[Skin]
Name = $name
Style = Fusion
Images = $folder

[Palette]
Window = $window
WindowText = $text
Base = $base
AlternateBase = $alt
Text = $text
Button = $button
ButtonText = $text
BrightText = #ffffff
Light = $light
Midlight = $midlight
Mid = $mid
Dark = $dark
Shadow = $shadow
Highlight = $hl
HighlightedText = $hltext
ToolTipBase = $tipbase
ToolTipText = $text
PlaceholderText = $placeholder
Link = $link
LinkVisited = $link
Disabled.Highlight = $mid

[Icons]
MessageBoxInformation = information.svg
MessageBoxWarning = warning.svg
MessageBoxCritical = critical.svg
MessageBoxQuestion = question.svg

[Dialog]
/* Every dialog and message box. */
QDialogButtonBox {
    dialogbuttonbox-buttons-have-icons: 0;
}
QDialog, QMessageBox, QWizard {
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $dlg_top, stop: 1 $dlg_bottom);
}
QGroupBox {
    border: 1px solid $group_border;
    border-radius: 4px;
    background: $group_fill;
    margin-top: 9px;
    padding: 10px 6px 6px 6px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 9px;
    padding: 0px 3px;
    color: $group_title;
}
QPushButton {
    border: 1px solid $btn_border;
    border-radius: 3px;
    padding: 3px 14px;
    min-width: 60px;
    min-height: 18px;
    color: $text;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 $btn_top, stop: 0.45 $btn_mid, stop: 1 $btn_bottom);
}
QPushButton:default {
    border-color: $btn_default_border;
}
QPushButton:hover, QPushButton:focus {
    border-color: $btn_hover_border;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 $btn_hover_top, stop: 1 $btn_hover_bottom);
}
QPushButton:pressed, QPushButton:checked {
    border-color: $btn_default_border;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 $btn_down_top, stop: 1 $btn_down_bottom);
}
QPushButton:disabled {
    color: $disabled_text;
    border-color: $disabled_border;
    background: $disabled_fill;
}
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit,
QTimeEdit, QDateTimeEdit {
    border: 1px solid $field_border;
    border-radius: 2px;
    background: $base;
    color: $text;
    selection-background-color: $hl;
    selection-color: $hltext;
}
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit {
    padding: 2px 4px;
    min-height: 18px;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus {
    border-color: $focus;
}
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled,
QSpinBox:disabled, QDoubleSpinBox:disabled, QDateEdit:disabled, QTimeEdit:disabled,
QDateTimeEdit:disabled {
    background: $field_disabled;
    color: $disabled_text;
    border-color: $disabled_border;
}
QLineEdit:read-only {
    background: $field_disabled;
}
QComboBox:!editable {
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $btn_top, stop: 1 $btn_mid);
}
QComboBox::drop-down, QDateEdit::drop-down, QDateTimeEdit::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: top right;
    width: 18px;
    border-left: 1px solid $dropdown_sep;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $btn_top, stop: 1 $btn_bottom);
}
QComboBox::down-arrow, QDateEdit::down-arrow, QDateTimeEdit::down-arrow {
    image: url("%IMAGES%/down.svg");
    width: 9px;
    height: 9px;
}
QComboBox::down-arrow:disabled, QDateEdit::down-arrow:disabled {
    image: url("%IMAGES%/down-disabled.svg");
}
QComboBox QAbstractItemView {
    border: 1px solid $btn_border;
    background: $base;
    selection-background-color: $hl;
    selection-color: $hltext;
    outline: 0px;
}
QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button, QDateTimeEdit::up-button,
QDateEdit::up-button {
    subcontrol-origin: border;
    subcontrol-position: top right;
    width: 16px;
    border-left: 1px solid $dropdown_sep;
    border-bottom: 1px solid $dropdown_sep;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $btn_top, stop: 1 $btn_mid);
}
QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button,
QDateTimeEdit::down-button, QDateEdit::down-button {
    subcontrol-origin: border;
    subcontrol-position: bottom right;
    width: 16px;
    border-left: 1px solid $dropdown_sep;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $btn_mid, stop: 1 $btn_bottom);
}
QSpinBox::up-button:pressed, QDoubleSpinBox::up-button:pressed, QDateEdit::up-button:pressed,
QSpinBox::down-button:pressed, QDoubleSpinBox::down-button:pressed,
QDateEdit::down-button:pressed {
    background: $btn_down_top;
}
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow, QDateTimeEdit::up-arrow,
QDateEdit::up-arrow {
    image: url("%IMAGES%/up.svg");
    width: 7px;
    height: 7px;
}
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow,
QDateTimeEdit::down-arrow, QDateEdit::down-arrow {
    image: url("%IMAGES%/down.svg");
    width: 7px;
    height: 7px;
}
QAbstractItemView {
    selection-background-color: $hl;
    selection-color: $hltext;
}
QListView, QListWidget, QTreeView, QTreeWidget, QTableView, QTableWidget {
    border: 1px solid $field_border;
    background: $base;
    alternate-background-color: $alt;
    gridline-color: $grid;
}
QListView::item {
    padding: 2px 3px;
}
QHeaderView::section {
    color: $text;
    padding: 3px 6px;
    border: none;
    border-right: 1px solid $header_line;
    border-bottom: 1px solid $header_line;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 $header_top, stop: 1 $header_bottom);
}
QHeaderView::section:pressed {
    background: $header_bottom;
}
QTableCornerButton::section {
    border: none;
    border-right: 1px solid $header_line;
    border-bottom: 1px solid $header_line;
    background: $header_bottom;
}
QTabWidget::pane {
    border: 1px solid $group_border;
    top: -1px;
    background: $group_fill;
}
QTabBar::tab {
    color: $text;
    padding: 4px 12px;
    margin-right: 1px;
    border: 1px solid $group_border;
    border-bottom: none;
    border-top-left-radius: 3px;
    border-top-right-radius: 3px;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $btn_mid, stop: 1 $btn_bottom);
}
QTabBar::tab:selected {
    background: $dlg_top;
    border-color: $btn_border;
}
QTabBar::tab:!selected {
    margin-top: 2px;
}
QToolTip {
    color: $text;
    background: $tipbase;
    border: 1px solid $btn_border;
    padding: 2px 4px;
}
QMenu {
    background: $menu_bg;
    border: 1px solid $menu_border;
    padding: 3px 0px;
}
QMenu::item {
    padding: 4px 28px 4px 24px;
    color: $text;
    background: transparent;
}
QMenu::item:selected {
    background: $hl;
    color: $hltext;
}
QMenu::item:disabled {
    color: $disabled_text;
}
QMenu::separator {
    height: 1px;
    background: $menu_sep;
    margin: 3px 6px;
}

[MainFrame]
/* The main window, laid over the dialogs' look. */
QMainWindow {
    background: $frame_bg;
}
QMainWindow::separator {
    background: $splitter;
    width: 4px;
    height: 4px;
}
QMenuBar {
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $bar_top, stop: 1 $bar_bottom);
    border-bottom: 1px solid $bar_line;
    padding: 1px 2px;
}
QMenuBar::item {
    padding: 3px 9px;
    background: transparent;
    border-radius: 2px;
    color: $text;
}
QMenuBar::item:selected {
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 $tool_hover_top, stop: 1 $tool_hover_bottom);
}
QMenuBar::item:pressed {
    background: $hl;
    color: $hltext;
}
QToolBar {
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $bar_top, stop: 1 $bar_bottom);
    border: none;
    border-bottom: 1px solid $bar_line;
    padding: 2px;
    spacing: 2px;
}
QToolBar::separator {
    width: 1px;
    margin: 4px 5px;
    background: $bar_line;
}
QToolBar::handle {
    width: 6px;
    margin: 3px 1px;
    border-left: 1px dotted $dark;
    border-right: 1px dotted $light;
}
QToolButton {
    border: 1px solid transparent;
    border-radius: 3px;
    padding: 2px;
    background: transparent;
}
QToolButton:hover {
    border-color: $tool_hover_border;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 $tool_hover_top, stop: 1 $tool_hover_bottom);
}
QToolButton:pressed, QToolButton:checked {
    border-color: $tool_down_border;
    background: $tool_down;
}
QToolButton:disabled {
    background: transparent;
}
QStatusBar {
    color: $text;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 $bar_bottom, stop: 1 $bar_top);
    border-top: 1px solid $bar_line;
}
QStatusBar::item {
    border: none;
}
QStatusBar QLabel {
    padding: 0px 8px;
    border-left: 1px solid $bar_line;
}
QSplitter::handle {
    background: $splitter;
}
QSplitter::handle:horizontal {
    width: 4px;
}
QSplitter::handle:vertical {
    height: 4px;
}

[SkinOutlookBar]
; The navigation bar's images, each drawn stretched into its rectangle.
BackImg = gradient: vertical $ob_back
NormalFolder = gradient: vertical $ob_folder; light: #ffffff; border-bottom: $ob_folder_line
SelectedFolder = gradient: vertical $ob_selected; light: #ffffff; border-bottom: $ob_selected_line
HoverFolder = gradient: vertical $ob_hover; border: $ob_hover_border
HighlightItem = inset: 2; radius: 4; fill: $ob_item_hover_fill; border: $ob_item_hover_border
PressedItem = inset: 2; radius: 4; fill: $ob_item_down_fill; border: $ob_item_down_border
UpArrowButton = radius: 2; gradient: vertical $ob_arrow; border: $ob_arrow_border; glyph: up $ob_glyph
PressedUpArrowButton = radius: 2; gradient: vertical $ob_arrow_down; border: $ob_arrow_border; glyph: up $ob_glyph
DownArrowButton = radius: 2; gradient: vertical $ob_arrow; border: $ob_arrow_border; glyph: down $ob_glyph
PressedDownArrowButton = radius: 2; gradient: vertical $ob_arrow_down; border: $ob_arrow_border; glyph: down $ob_glyph
"""

ARROW = """<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
  <path d="{path}" fill="{colour}"/>
</svg>
"""


# The message box icons, the same in every skin: flat discs and a triangle with a soft shade.
MESSAGE_ICONS = {
    "information.svg": """<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#5a9be6"/><stop offset="1" stop-color="#2f6cc0"/>
  </linearGradient></defs>
  <circle cx="16" cy="16" r="14" fill="url(#g)" stroke="#24589f"/>
  <circle cx="16" cy="9.5" r="2.2" fill="#ffffff"/>
  <path d="M12.5 13.5h5v10h2.5v2.5h-8v-2.5h2.5v-7.5h-2z" fill="#ffffff"/>
</svg>
""",
    "warning.svg": """<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#fbd35a"/><stop offset="1" stop-color="#f0a81c"/>
  </linearGradient></defs>
  <path d="M16 2.5L30.5 28.5h-29z" fill="url(#g)" stroke="#b97a0c" stroke-linejoin="round"/>
  <path d="M14.3 10.5h3.4l-.7 10h-2z" fill="#4a3505"/>
  <circle cx="16" cy="24.2" r="1.9" fill="#4a3505"/>
</svg>
""",
    "critical.svg": """<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#ec6a57"/><stop offset="1" stop-color="#c7382a"/>
  </linearGradient></defs>
  <circle cx="16" cy="16" r="14" fill="url(#g)" stroke="#9f2a1f"/>
  <path d="M10.5 10.5l11 11M21.5 10.5l-11 11" stroke="#ffffff" stroke-width="3.4" stroke-linecap="round"/>
</svg>
""",
    "question.svg": """<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#5a9be6"/><stop offset="1" stop-color="#2f6cc0"/>
  </linearGradient></defs>
  <circle cx="16" cy="16" r="14" fill="url(#g)" stroke="#24589f"/>
  <path d="M11.5 12.5c0-3 2.2-4.8 4.7-4.8 2.7 0 4.6 1.7 4.6 4.1 0 3.6-4.3 3.8-4.3 7.2" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>
  <circle cx="16.5" cy="24" r="2" fill="#ffffff"/>
</svg>
""",
}


def main():
    for folder, colours in SKINS.items():
        values = dict(colours, folder=folder)
        text = string.Template(TEMPLATE).substitute(values)
        with open(os.path.join(HERE, "skin", folder + ".smf"), "w", encoding="utf-8") as f:
            f.write(text)
        images = os.path.join(HERE, "skin", folder)
        os.makedirs(images, exist_ok=True)
        pictures = {
            "down.svg": ("M1 3h8L5 8z", colours["arrow"]),
            "down-disabled.svg": ("M1 3h8L5 8z", colours["disabled_text"]),
            "up.svg": ("M1 7h8L5 2z", colours["arrow"]),
        }
        for name, (path, colour) in pictures.items():
            with open(os.path.join(images, name), "w", encoding="utf-8") as f:
                f.write(ARROW.format(path=path, colour=colour))
        for name, svg in MESSAGE_ICONS.items():
            with open(os.path.join(images, name), "w", encoding="utf-8") as f:
                f.write(svg)


if __name__ == "__main__":
    main()
