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

  // `text` lower-cased; a letter whose lower case is longer keeps its case,
  // so every character still stands for one of `text`.
  function lowerKeepingLength(text) {
    var lower = text.toLowerCase();
    if (lower.length === text.length)
      return lower;
    lower = '';
    for (var j = 0; j < text.length; ++j) {
      var l = text[j].toLowerCase();
      lower += l.length === 1 ? l : text[j];
    }
    return lower;
  }

  // Blocks of the raw text: where each starts in the folded text tells the
  // raw position of a folded one by a scan of one block.
  var BLOCK = 128;

  // `raw` without blanks and lower-cased, and the folded position of each
  // block of `raw`. One scan copies the codes that are no blank (native
  // replaces cost more, by the number of spaces they take out).
  function fold(raw) {
    var codes = new Uint16Array(raw.length), blocks = new Int32Array(Math.ceil(raw.length / BLOCK));
    var k = 0;
    for (var i = 0; i < raw.length; ++i) {
      if (i % BLOCK === 0)
        blocks[i / BLOCK] = k;
      var c = raw.charCodeAt(i);
      if (!isBlank(c))
        codes[k++] = c;
    }
    // A call takes only so many arguments: the string is made in pieces.
    var pieces = [];
    for (var j = 0; j < k; j += 8192)
      pieces.push(String.fromCharCode.apply(null, codes.subarray(j, Math.min(k, j + 8192))));
    return { text: lowerKeepingLength(pieces.join('')), blocks: blocks };
  }

  // The raw positions of the folded positions `wanted` (ascending): each is
  // in the last block that starts at or before it in the folded text.
  function rawPositions(t, wanted) {
    var at = new Map();
    for (var w = 0, b = 0; w < wanted.length; ++w) {
      var k = wanted[w];
      while (b + 1 < t.blocks.length && t.blocks[b + 1] <= k)
        ++b;
      // Counts the block's letters up to the k-th.
      var i = b * BLOCK;
      for (var n = t.blocks[b]; n <= k; ++i) {
        if (!isBlank(t.raw.charCodeAt(i)))
          ++n;
      }
      at.set(k, i - 1);
    }
    return at;
  }

  // The text nodes that are not shown as text (scripts, styles and the
  // like): a page has few, so they are found once, not asked per node. The
  // engine keeps its lists by tag name up to date, which makes asking cheap.
  var HOLDERS = ['script', 'style', 'noscript', 'template', 'textarea', 'title'];
  function hiddenTextNodes(root) {
    var hidden = new Set();
    for (var h = 0; h < HOLDERS.length; ++h) {
      var holders = root.getElementsByTagName(HOLDERS[h]);
      for (var i = 0; i < holders.length; ++i) {
        for (var c = holders[i].firstChild; c; c = c.nextSibling)
          hidden.add(c);
      }
    }
    return hidden;
  }

  // The page's text, folded, and where each text node starts in the raw text.
  // The text comes whole from textContent (every text node's, in tree
  // order); the walk reads only the nodes' lengths, which costs far less
  // than reading each node's text, and cuts out the text of hidden nodes.
  function pageText() {
    var root = document.body || document.documentElement;
    var nodes = [], starts = [], raw = '';
    if (root) {
      var all = root.textContent, hidden = hiddenTextNodes(root);
      var kept = [], keptFrom = 0, at = 0, length = 0;
      var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_CDATA_SECTION);
      for (var n = walker.nextNode(); n; n = walker.nextNode()) {
        var size = n.length;
        if (hidden.size && hidden.has(n)) {
          kept.push(all.slice(keptFrom, at));
          keptFrom = at + size;
        } else {
          nodes.push(n);
          starts.push(length);
          length += size;
        }
        at += size;
      }
      raw = kept.length ? kept.join('') + all.slice(keptFrom) : all;
    }
    var folded = fold(raw);
    return { nodes: nodes, starts: starts, raw: raw, text: folded.text, blocks: folded.blocks };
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

  // The range from raw position `first` to `last`, both included.
  function rangeOf(t, first, last) {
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
    style.textContent = 'div{position:absolute;pointer-events:none;border-radius:2px;background:var(--c);}' +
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

  // The boxes of one range: a box per line, where the rects of the text
  // pieces on a line join up and an element wholly inside the range (whose
  // box lies over its text's) is drawn once.
  function boxesOf(range, origin) {
    // Plain numbers: each read of a DOMRect's side goes through the engine's
    // bindings, and the overlap check reads every pair.
    var list = range.getClientRects(), rects = [], own = [];
    for (var i = 0; i < list.length; ++i) {
      var d = list[i];
      rects.push({ left: d.left, top: d.top, right: d.right, bottom: d.bottom, width: d.width, height: d.height });
    }
    for (var k = 0; k < rects.length; ++k) {
      var r = rects[k];
      if (r.width <= 0 || r.height <= 0 || covered(r, rects, k))
        continue;
      var box = [r.left - origin.left, r.top - origin.top, r.width, r.height];
      var last = own[own.length - 1];
      if (last && Math.abs(last[1] - box[1]) < 0.5 && Math.abs(last[3] - box[3]) < 0.5 &&
          box[0] >= last[0] - 0.5 && box[0] <= last[0] + last[2] + 1)
        last[2] = Math.max(last[2], box[0] + box[2] - last[0]);
      else
        own.push(box);
    }
    return own;
  }

  // Draws the boxes of every range (read all, then write): the new layer is
  // filled while detached and then swapped in, which costs far less than
  // emptying the old layer in place. An element per box costs less than
  // parsing the markup of them all.
  function draw() {
    m.scheduled = false;
    if (!m.layer)
      return;
    var origin = m.host.getBoundingClientRect();
    m.boxes = m.ranges.map(function (range) { return range ? boxesOf(range, origin) : []; });
    // Rounded, so a tiny difference never prints as 1e-7, which is no length.
    function px(v) { return Math.round(v * 100) / 100 + 'px'; }
    var layer = m.layer.cloneNode(false);
    layer.style.setProperty('--c', m.colour);
    for (var q = 0; q < m.boxes.length; ++q) {
      for (var j = 0; j < m.boxes[q].length; ++j) {
        var b = m.boxes[q][j], box = document.createElement('div');
        if (q === m.hover)
          box.className = 'h';
        box.setAttribute('style',
                         'left:' + px(b[0]) + ';top:' + px(b[1]) + ';width:' + px(b[2]) + ';height:' + px(b[3]));
        layer.appendChild(box);
      }
    }
    m.layer.replaceWith(layer);
    m.layer = layer;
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
    // Each quote's first and last letter in the folded text, then in the raw.
    var spans = [], ends = [];
    for (var i = 0; i < quotes.length; ++i) {
      var f = fold(String(quotes[i])).text;
      var at = f.length ? t.text.indexOf(f) : -1;
      spans.push(at >= 0 ? [at, at + f.length - 1] : null);
      if (at >= 0)
        ends.push(at, at + f.length - 1);
    }
    var raw = rawPositions(t, ends.sort(function (a, b) { return a - b; }));
    var found = spans.map(function (s) { return s !== null; });
    m.ranges = spans.map(function (s) { return s ? rangeOf(t, raw.get(s[0]), raw.get(s[1])) : null; });
    var t2 = performance.now();
    if (found.indexOf(true) >= 0) {
      ensureLayer();
      draw();
    } else {
      m.clear();
    }
    var t3 = performance.now();
    return { found: found, ms: t3 - t0, textMs: t1 - t0, findMs: t2 - t1, drawMs: t3 - t2 };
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
