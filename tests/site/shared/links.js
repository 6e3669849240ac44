// The agency's sites share one port and differ only by host name: www.X is the
// home site, store.X the store and account.X the account pages. Links marked
// with data-site are pointed at the right host of whatever X we were served as.
(function () {
  var labels = { home: 'www', store: 'store', account: 'account' };
  var parts = location.hostname.split('.');
  var base = ['www', 'store', 'account'].indexOf(parts[0]) >= 0 ? parts.slice(1).join('.') : location.hostname;
  var port = location.port ? ':' + location.port : '';
  document.querySelectorAll('a[data-site]').forEach(function (a) {
    a.href = location.protocol + '//' + labels[a.dataset.site] + '.' + base + port + a.getAttribute('href');
  });
})();
