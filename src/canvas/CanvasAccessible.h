#pragma once

#include <QString>

class TPriBase;
class TPriPaint;

// The page for screen readers: the canvas is a QAccessible canvas whose
// children are the page's objects in drawing order, each named by its kind
// and what it shows, with its place on screen.

// What a screen reader says of an object: 「テキスト: 謹賀新年」,
// 「写真: 夕焼け.jpg」, 「カレンダー: 2027年1月」.
QString accessibleObjectName(const TPriBase& object);

// Makes QAccessible build the canvas's interface; once is enough.
void installCanvasAccessible();

// Tells a listening screen reader that the keyboard is now on `object`.
void announceCanvasFocus(TPriPaint& canvas, const TPriBase& object);
