// A small star-rating plug-in for jQuery, with the options the survey pages use: one mark per
// score (from 0 with includeZero), the score shown, the chosen score written into the target
// select (the target keeps it), the click handler called with the score, hints as titles, and
// read-only mode, also switched later by .raty('readOnly', flag). It needs jQuery only and calls
// it by its name, so it works beside another library that owns "$".
(function(jQuery) {
  'use strict';

  function paint(widget) {
    var state = jQuery(widget).data('raty');
    jQuery(widget).children('.raty-mark').each(function() {
      var on = Number(jQuery(this).attr('data-score')) <= state.shown;
      jQuery(this).toggleClass('raty-on', on);
      if (state.starType !== 'digital') {
        jQuery(this).text(on ? '\u2605' : '\u2606');
      }
    });
    jQuery(widget).toggleClass('raty-readonly', state.readOnly);
  }

  function choose(widget, score, evt) {
    var state = jQuery(widget).data('raty');
    if (state.readOnly) {
      return;
    }
    state.score = state.shown = score;
    if (state.target) {
      jQuery(state.target).val(String(score));
    }
    paint(widget);
    if (typeof state.click === 'function') {
      state.click.call(widget, score, evt);
    }
  }

  jQuery.fn.raty = function(options, flag) {
    if (options === 'readOnly') {
      return this.each(function() {
        var state = jQuery(this).data('raty');
        if (state) {
          state.readOnly = !!flag;
          paint(this);
        }
      });
    }
    if (options === 'score') {
      var first = this.first().data('raty');
      return first ? first.score : undefined;
    }
    var settings = jQuery.extend({number: 5, score: 0, hints: [], readOnly: false, starType: 'star'}, options);
    return this.each(function() {
      var widget = this;
      var score = Number(settings.score);
      var state = {score: isNaN(score) ? 0 : score, readOnly: !!settings.readOnly, target: settings.target,
                   click: settings.click, starType: settings.starType};
      state.shown = state.score;
      jQuery(widget).data('raty', state).empty();
      for (var s = settings.includeZero ? 0 : 1; s <= settings.number; s++) {
        var mark = jQuery('<span class="raty-mark" role="button"></span>').attr('data-score', s)
          .css({cursor: 'pointer', padding: '0 2px'}).appendTo(widget);
        if (settings.starType === 'digital') {
          mark.addClass('digital').attr('data-alt', s).text(String(s));
        }
        if (settings.hints[s - 1]) {
          mark.attr('title', settings.hints[s - 1]);
        }
        mark.on('click', function(evt) { choose(widget, Number(jQuery(this).attr('data-score')), evt); });
        mark.on('mouseover', function(evt) {
          if (state.readOnly) { return; }
          state.shown = Number(jQuery(this).attr('data-score'));
          paint(widget);
          if (typeof settings.mouseover === 'function') { settings.mouseover.call(widget, state.shown, evt); }
        });
        mark.on('mouseout', function(evt) {
          if (state.readOnly) { return; }
          state.shown = state.score;
          paint(widget);
          if (typeof settings.mouseout === 'function') { settings.mouseout.call(widget, state.score, evt); }
        });
      }
      if (state.target && state.score) {
        jQuery(state.target).val(String(state.score));
      }
      paint(widget);
    });
  };
})(jQuery);
