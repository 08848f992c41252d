/*
 * Builds the JavaScript that reads a page's text, turns text positions into ranges and measures
 * their boxes. Each script except the scroll query starts with kMarker, an expression that yields
 * the document's one marker object, creating it when needed, and then calls a method on it. The
 * marker holds state between scripts: the text nodes last read, the ranges last placed and a flag
 * set by any observed change. A read must therefore come before a placement, and a placement
 * before a measurement that is to yield boxes.
 */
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
  var m = { doc: document, t: null, ranges: [], dirty: true };

  // Any change of the document since its text was read makes the places
  // found in that text stale. The observer lives in this world only.
  new MutationObserver(function () { m.dirty = true; })
    .observe(document, { subtree: true, childList: true, characterData: true, attributes: true,
                         attributeFilter: ['hidden'] });

  // The text nodes that are not shown as text: those below scripts, styles
  // and the like and below elements with the hidden attribute. A page has
  // few such elements, so they are found once, not asked per node.
  var HOLDERS = ['script', 'style', 'noscript', 'template', 'textarea', 'title'];
  function hiddenTextNodes(root) {
    var hidden = new Set();
    function addBelow(e) {
      var w = document.createTreeWalker(e, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_CDATA_SECTION);
      for (var n = w.nextNode(); n; n = w.nextNode())
        hidden.add(n);
    }
    for (var h = 0; h < HOLDERS.length; ++h) {
      var holders = root.getElementsByTagName(HOLDERS[h]);
      for (var i = 0; i < holders.length; ++i)
        addBelow(holders[i]);
    }
    var marked = root.querySelectorAll('[hidden]');
    for (var k = 0; k < marked.length; ++k)
      addBelow(marked[k]);
    return hidden;
  }

  // The page's text and where each shown text node starts in it. The text
  // comes whole from textContent (every text node's, in tree order); the
  // walk reads only the nodes' lengths and cuts out the hidden nodes' text.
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
    return { nodes: nodes, starts: starts, raw: raw };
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

  // The boxes of one range in document coordinates: a box per line, where
  // the rects of the text pieces on a line join up and an element wholly
  // inside the range (whose box lies over its text's) counts once.
  function boxesOf(range, sx, sy) {
    var list = range.getClientRects(), rects = [], own = [];
    for (var i = 0; i < list.length; ++i) {
      var d = list[i];
      rects.push({ left: d.left, top: d.top, right: d.right, bottom: d.bottom, width: d.width, height: d.height });
    }
    for (var k = 0; k < rects.length; ++k) {
      var r = rects[k];
      if (r.width <= 0 || r.height <= 0 || covered(r, rects, k))
        continue;
      var box = [r.left + sx, r.top + sy, r.width, r.height];
      var last = own[own.length - 1];
      if (last && Math.abs(last[1] - box[1]) < 0.5 && Math.abs(last[3] - box[3]) < 0.5 &&
          box[0] >= last[0] - 0.5 && box[0] <= last[0] + last[2] + 1)
        last[2] = Math.max(last[2], box[0] + box[2] - last[0]);
      else
        own.push(box);
    }
    return own;
  }

  m.read = function (max) {
    m.dirty = false;
    m.t = pageText();
    return m.t.raw.length > max ? null : m.t.raw;
  };

  m.measure = function () {
    if (m.dirty && m.ranges.some(function (r) { return r !== null; }))
      return null;
    var sx = window.scrollX, sy = window.scrollY;
    return m.ranges.map(function (r) { return r ? boxesOf(r, sx, sy) : []; });
  };

  m.place = function (places) {
    m.ranges = [];
    if (!m.t || m.dirty)
      return null;
    m.ranges = places.map(function (p) {
      return p[0] >= 0 && p[1] > p[0] && p[1] <= m.t.raw.length && m.t.nodes.length ? rangeOf(m.t, p[0], p[1] - 1) : null;
    });
    return m.measure();
  };

  m.clear = function () {
    m.ranges = [];
    m.t = null;
  };

  // Where the selection starts in the text just read, -1 when not in it.
  m.selectionStart = function () {
    var s = document.getSelection();
    if (!m.t || !s || !s.rangeCount)
      return -1;
    var r = s.getRangeAt(0), node = r.startContainer, offset = r.startOffset;
    if (node.nodeType !== Node.TEXT_NODE) {
      var w = document.createTreeWalker(document.body || document.documentElement, NodeFilter.SHOW_TEXT);
      w.currentNode = node.childNodes[offset] || node;
      node = node.childNodes[offset] && node.childNodes[offset].nodeType === Node.TEXT_NODE ? node.childNodes[offset] : w.nextNode();
      offset = 0;
    }
    var i = node ? m.t.nodes.indexOf(node) : -1;
    return i < 0 ? -1 : m.t.starts[i] + offset;
  };

  window.__marker = m;
  return m;
})()
)JS";

} // namespace

// Reading clears the dirty flag and records each shown text node with its start, which later
// placements rely on. Lengths are counted in UTF-16 units in JavaScript as in QString, so a
// position found in the returned text is valid in the page's nodes without conversion. The node
// list is kept even when the text is too long and null is returned.
QString readPageTextScript(qsizetype maxLength)
{
    // The marker expression must end without a semicolon, since the call is joined to it as a
    // member access and its value becomes the script's result. The limit is filled into the short
    // call only, so the marker's own text is never scanned for placeholders.
    return QString::fromUtf8(kMarker) + QStringLiteral(".read(%1);").arg(maxLength); // untranslated: script code
}

// The script turns the exclusive end into an included last character and finds the text nodes by
// binary search. With nodes starting at 0, 100 and 140, the place {120, 131} covers characters 120
// to 130, both in the second node, so its range runs from offset 20 to 31. A place that is empty,
// negative or beyond the text gets no range but still an empty box list, so the answer's items
// stay in step with `places`. After a refusal for a changed document no ranges are left.
QString placeMarksScript(const std::vector<std::pair<qsizetype, qsizetype>>& places)
{
    QJsonArray list;
    // Doubles hold whole numbers exactly up to 2^53, far beyond any text position.
    for (const auto& [start, end] : places)
        list.append(QJsonArray{double(start), double(end)});
    const QString call = QStringLiteral(".place(%1);"); // untranslated: script code
    // Compact JSON is also a valid JavaScript array literal: places {120, 131} and {-1, -1} become
    // [[120,131],[-1,-1]].
    return QString::fromUtf8(kMarker) + call.arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

// Client rects are relative to the viewport, so the script adds the scroll position to make the
// boxes independent of scrolling. Pieces that touch on one line are joined: [100, 50, 40, 18] and
// [140, 50, 30, 18] give [100, 50, 70, 18]. A changed document gives null only if some range is
// set; when no place has one, the answer is still an empty list for each.
QString measureMarksScript()
{
    return QString::fromUtf8(kMarker) + QStringLiteral(".measure();"); // untranslated: script code
}

// Needs no marker, which keeps the script short for a caller that runs it repeatedly while the
// page scrolls.
QString scrollScript()
{
    return QStringLiteral("[window.scrollX, window.scrollY]"); // untranslated: script code
}

// The stored text nodes go as well, so a later placement answers null until the text has been read
// again. The marker and its observer stay in the document for the next pass.
QString clearMarksScript()
{
    return QString::fromUtf8(kMarker) + QStringLiteral(".clear();"); // untranslated: script code
}

// The read comes first, so the selection is looked up in the same text that is returned. A
// selection starting at offset 7 of a node that begins at 100 gives 107; one starting in a hidden
// node, or no selection at all, gives -1. If the selection starts in an element instead of a text
// node, the script moves on to a text node from there and counts from that node's beginning.
QString selectionInTextScript(qsizetype maxLength)
{
    // untranslated: script code
    return QString::fromUtf8(kMarker)
        + QStringLiteral(".read(%1) === null ? { text: null, start: -1 } : { text: window.__marker.t.raw, start: window.__marker.selectionStart() };")
              .arg(maxLength);
}

} // namespace kestrova
