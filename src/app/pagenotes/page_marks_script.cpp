#include "app/pagenotes/page_marks_script.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointF>

namespace kestrova {

namespace {

// Defines the marker once per document in this world. Kept free of any
// name in the page's reach: it lives in a variable of the app's world.
const char* kMarker = R"JS(
(function () {
  'use strict';
  if (window.__marker && window.__marker.doc === document)
    return window.__marker;
  var SKIP = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, TEXTAREA: 1, TITLE: 1 };
  var m = { doc: document, host: null, layer: null, ranges: [], boxes: [], colour: '', hover: -1,
            scheduled: false };

  // White space (as \s in scripts), soft hyphens and zero-width marks.
  function isBlank(c) {
    if (c <= 32)
      return c === 32 || (c >= 9 && c <= 13);
    if (c < 160)
      return false;
    return c === 160 || c === 173 || c === 5760 || (c >= 8192 && c <= 8205) || c === 8232 || c === 8233 ||
      c === 8239 || c === 8287 || c === 12288 || c === 65279;
  }

  // `raw` without blanks and lower-cased, and for each of its characters
  // the position in `raw` it came from.
  function fold(raw) {
    var codes = new Uint16Array(raw.length), from = new Int32Array(raw.length), k = 0;
    for (var i = 0; i < raw.length; ++i) {
      var c = raw.charCodeAt(i);
      if (!isBlank(c)) {
        codes[k] = c;
        from[k] = i;
        ++k;
      }
    }
    var text = '';
    for (var at = 0; at < k; at += 8192)
      text += String.fromCharCode.apply(null, codes.subarray(at, Math.min(k, at + 8192)));
    var lower = text.toLowerCase();
    if (lower.length !== text.length) {
      // A letter whose lower case is longer keeps its case.
      lower = '';
      for (var j = 0; j < text.length; ++j) {
        var l = text[j].toLowerCase();
        lower += l.length === 1 ? l : text[j];
      }
    }
    return { text: lower, from: from };
  }

  // The page's text, folded, and where each text node starts in the raw text.
  function pageText() {
    var root = document.body || document.documentElement;
    var nodes = [], starts = [], parts = [], length = 0;
    if (root) {
      var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (var n = walker.nextNode(); n; n = walker.nextNode()) {
        var p = n.parentNode;
        if (!p || SKIP[p.nodeName])
          continue;
        nodes.push(n);
        starts.push(length);
        parts.push(n.data);
        length += n.data.length;
      }
    }
    var f = fold(parts.join(''));
    return { nodes: nodes, starts: starts, text: f.text, from: f.from };
  }

  // The text node holding raw position `pos`, by binary search.
  function nodeAt(t, pos) {
    var lo = 0, hi = t.starts.length - 1;
    while (lo < hi) {
      var mid = (lo + hi + 1) >> 1;
      if (t.starts[mid] <= pos) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  function rangeOf(t, start, length) {
    var first = t.from[start], last = t.from[start + length - 1];
    var a = nodeAt(t, first), b = nodeAt(t, last);
    var r = document.createRange();
    r.setStart(t.nodes[a], first - t.starts[a]);
    r.setEnd(t.nodes[b], last - t.starts[b] + 1);
    return r;
  }

  function ensureLayer() {
    if (m.host && m.host.isConnected)
      return;
    m.host = document.createElement('span');
    m.host.setAttribute('style', 'all: initial !important; position: absolute !important; left: 0 !important; ' +
      'top: 0 !important; width: 0 !important; height: 0 !important; overflow: visible !important; ' +
      'pointer-events: none !important; z-index: 2147483647 !important; display: block !important;');
    var shadow = m.host.attachShadow({ mode: 'closed' });
    var style = document.createElement('style');
    style.textContent = 'div{position:absolute;pointer-events:none;border-radius:2px;}' +
      'div.h{outline:2px solid var(--c);outline-offset:0;}';
    m.layer = document.createElement('div');
    m.layer.setAttribute('style', 'position:absolute;left:0;top:0;width:0;height:0;');
    shadow.appendChild(style);
    shadow.appendChild(m.layer);
    document.documentElement.appendChild(m.host);
  }

  // Whether another of `rects` (an earlier one when they are equal) holds rects[k].
  function covered(r, rects, k) {
    for (var j = 0; j < rects.length; ++j) {
      var o = rects[j];
      if (j === k || o.width <= 0)
        continue;
      var inside = o.left <= r.left + 0.5 && o.top <= r.top + 0.5 && o.right >= r.right - 0.5 &&
        o.bottom >= r.bottom - 0.5;
      var same = Math.abs(o.left - r.left) < 0.5 && Math.abs(o.top - r.top) < 0.5 &&
        Math.abs(o.right - r.right) < 0.5 && Math.abs(o.bottom - r.bottom) < 0.5;
      if (inside && (!same || j < k))
        return true;
    }
    return false;
  }

  // Draws a box over every line of every range (read all, then write).
  function draw() {
    m.drawStart = performance.now();
    m.scheduled = false;
    if (!m.layer)
      return;
    var origin = m.host.getBoundingClientRect();
    m.layoutMs = performance.now() - m.drawStart;
    var boxes = [];
    for (var i = 0; i < m.ranges.length; ++i) {
      var own = [];
      if (m.ranges[i]) {
        var rects = m.ranges[i].getClientRects();
        for (var k = 0; k < rects.length; ++k) {
          var r = rects[k];
          // An element wholly inside the range gives a box of its own over
          // its text's: drawn once.
          if (r.width > 0 && r.height > 0 && !covered(r, rects, k))
            own.push([r.left - origin.left, r.top - origin.top, r.width, r.height]);
        }
      }
      boxes.push(own);
    }
    m.boxes = boxes;
    var frag = document.createDocumentFragment();
    for (var q = 0; q < boxes.length; ++q) {
      for (var j = 0; j < boxes[q].length; ++j) {
        var b = boxes[q][j], d = document.createElement('div');
        d.style.cssText = 'left:' + b[0] + 'px;top:' + b[1] + 'px;width:' + b[2] + 'px;height:' + b[3] +
          'px;background:' + m.colour + ';--c:' + m.colour;
        if (q === m.hover)
          d.className = 'h';
        frag.appendChild(d);
      }
    }
    m.layer.textContent = '';
    m.layer.appendChild(frag);
  }

  function schedule() {
    if (m.scheduled || !m.ranges.length)
      return;
    m.scheduled = true;
    requestAnimationFrame(draw);
  }

  // Layout changes move the text; scrolling the document does not (the
  // boxes scroll with it), scrolling a box inside it does.
  window.addEventListener('resize', schedule, { passive: true });
  document.addEventListener('scroll', function (e) {
    if (e.target !== document)
      schedule();
  }, { capture: true, passive: true });
  if (window.ResizeObserver)
    new ResizeObserver(schedule).observe(document.documentElement);

  m.apply = function (quotes, colour) {
    var t0 = performance.now();
    var t = pageText();
    var t1 = performance.now();
    m.colour = colour;
    m.hover = -1;
    m.ranges = [];
    var found = [];
    for (var i = 0; i < quotes.length; ++i) {
      var f = fold(String(quotes[i])).text;
      var at = f.length ? t.text.indexOf(f) : -1;
      found.push(at >= 0);
      m.ranges.push(at >= 0 ? rangeOf(t, at, f.length) : null);
    }
    var t2 = performance.now();
    if (found.indexOf(true) >= 0) {
      ensureLayer();
      draw();
    } else {
      m.clear();
    }
    var t3 = performance.now();
    return { found: found, ms: t3 - t0, textMs: t1 - t0, findMs: t2 - t1, drawMs: t3 - t2, layoutMs: m.layoutMs || 0 };
  };

  m.clear = function () {
    m.ranges = [];
    m.boxes = [];
    if (m.host)
      m.host.remove();
    m.host = null;
    m.layer = null;
  };

  m.at = function (x, y) {
    var hit = -1;
    if (m.host && m.host.isConnected) {
      var origin = m.host.getBoundingClientRect();
      var px = x - origin.left, py = y - origin.top;
      for (var q = 0; q < m.boxes.length && hit < 0; ++q) {
        for (var j = 0; j < m.boxes[q].length; ++j) {
          var b = m.boxes[q][j];
          if (px >= b[0] && px < b[0] + b[2] && py >= b[1] && py < b[1] + b[3]) {
            hit = q;
            break;
          }
        }
      }
    }
    if (hit !== m.hover) {
      m.hover = hit;
      draw();
    }
    return hit;
  };

  window.__marker = m;
  return m;
})()
)JS";

QString cssColour(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QString jsonString(const QString& text)
{
    // A one-element array: JSON text is a valid script literal.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString applyMarksScript(const QStringList& quotes, const QColor& colour)
{
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(quotes)).toJson(QJsonDocument::Compact);
    const QString call = QStringLiteral(".apply(%1, %2);"); // untranslated: script code
    return QString::fromUtf8(kMarker) + call.arg(QString::fromUtf8(list), jsonString(cssColour(colour)));
}

QString clearMarksScript()
{
    return QString::fromUtf8(kMarker) + QStringLiteral(".clear();"); // untranslated: script code
}

QString markAtScript(const QPointF& pos)
{
    const QString call = QStringLiteral(".at(%1, %2);"); // untranslated: script code
    return QString::fromUtf8(kMarker) + call.arg(pos.x(), 0, 'f', 1).arg(pos.y(), 0, 'f', 1);
}

} // namespace kestrova
