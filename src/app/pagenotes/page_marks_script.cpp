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
  var BLANKS = /[\s\u00ad\u200b\u200c\u200d\ufeff]+/g;
  var m = { doc: document, host: null, layer: null, ranges: [], boxes: [], colour: '', hover: -1,
            scheduled: false };

  function fold(s) {
    var t = s.replace(BLANKS, '');
    var l = t.toLowerCase();
    if (l.length === t.length)
      return l;
    var out = '';
    for (var i = 0; i < t.length; ++i) {
      var c = t[i].toLowerCase();
      out += c.length === 1 ? c : t[i];
    }
    return out;
  }

  // The page's text without white space, and where each text node starts in it.
  function pageText() {
    var root = document.body || document.documentElement;
    var nodes = [], starts = [], parts = [], length = 0;
    if (!root)
      return { nodes: nodes, starts: starts, text: '' };
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      var p = n.parentNode;
      if (!p || SKIP[p.nodeName])
        continue;
      var f = fold(n.data);
      if (!f.length)
        continue;
      nodes.push(n);
      starts.push(length);
      parts.push(f);
      length += f.length;
    }
    return { nodes: nodes, starts: starts, text: parts.join('') };
  }

  // The text node holding folded position `pos`, by binary search.
  function nodeAt(t, pos) {
    var lo = 0, hi = t.starts.length - 1;
    while (lo < hi) {
      var mid = (lo + hi + 1) >> 1;
      if (t.starts[mid] <= pos) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  // The offset in the node's own text of the `k`-th folded character.
  function rawOffset(node, k) {
    var d = node.data, seen = 0;
    BLANKS.lastIndex = 0;
    for (var i = 0; i < d.length; ++i) {
      var c = d[i];
      if (c.replace(BLANKS, '').length === 0)
        continue;
      if (seen === k)
        return i;
      ++seen;
    }
    return d.length;
  }

  function rangeOf(t, start, length) {
    var a = nodeAt(t, start), b = nodeAt(t, start + length - 1);
    var r = document.createRange();
    r.setStart(t.nodes[a], rawOffset(t.nodes[a], start - t.starts[a]));
    r.setEnd(t.nodes[b], rawOffset(t.nodes[b], start + length - 1 - t.starts[b]) + 1);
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

  // Draws a box over every line of every range (read all, then write).
  function draw() {
    m.scheduled = false;
    if (!m.layer)
      return;
    var origin = m.host.getBoundingClientRect();
    var boxes = [];
    for (var i = 0; i < m.ranges.length; ++i) {
      var own = [];
      if (m.ranges[i]) {
        var rects = m.ranges[i].getClientRects();
        for (var k = 0; k < rects.length; ++k) {
          var r = rects[k];
          if (r.width > 0 && r.height > 0)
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
    m.colour = colour;
    m.hover = -1;
    m.ranges = [];
    var found = [];
    for (var i = 0; i < quotes.length; ++i) {
      var f = fold(String(quotes[i]));
      var at = f.length ? t.text.indexOf(f) : -1;
      found.push(at >= 0);
      m.ranges.push(at >= 0 ? rangeOf(t, at, f.length) : null);
    }
    if (found.indexOf(true) >= 0) {
      ensureLayer();
      draw();
    } else {
      m.clear();
    }
    return { found: found, ms: performance.now() - t0 };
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
    return QString::fromUtf8(kMarker) + QStringLiteral(".apply(") + QString::fromUtf8(list) + QStringLiteral(", ")
        + jsonString(cssColour(colour)) + QStringLiteral(");");
}

QString clearMarksScript()
{
    return QString::fromUtf8(kMarker) + QStringLiteral(".clear();");
}

QString markAtScript(const QPointF& pos)
{
    return QString::fromUtf8(kMarker)
        + QStringLiteral(".at(%1, %2);").arg(pos.x(), 0, 'f', 1).arg(pos.y(), 0, 'f', 1);
}

} // namespace kestrova
