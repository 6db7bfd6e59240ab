// fireOnDisable for select2 lists: browsers that send no events to a disabled select (document
// modes 9 and 10) get the list's disabled state mirrored on its select2 container whenever the
// select changes; elsewhere it does nothing but keep the chain going. jQuery by its name only.
(function(jQuery) {
  'use strict';
  jQuery.fn.fireOnDisable = function() {
    return this.each(function() {
      var select = jQuery(this);
      select.on('change', function() {
        select.next('.select2-container').toggleClass('select2-container--disabled', select.prop('disabled'));
      });
    });
  };
})(jQuery);
