-- A few demo rows for the lookup lists of the window: sections, categories (a category's
-- `section` is its section's id as text) and the authors. The Joomla passwords are placeholders
-- (no site logs in with them).

INSERT INTO `jos_sections`
  (`id`, `title`, `name`, `alias`, `scope`, `image_position`, `description`, `published`, `ordering`, `access`, `count`, `params`)
VALUES
  (1, 'News', '', 'news', 'content', 'left', 'Current news and announcements.', 1, 1, 0, 2, ''),
  (2, 'Articles', '', 'articles', 'content', 'left', 'Longer articles and essays.', 1, 2, 0, 2, ''),
  (3, 'Archive', '', 'archive', 'content', 'right', 'Older material.', 0, 3, 0, 1, '');

INSERT INTO `jos_categories`
  (`id`, `parent_id`, `title`, `name`, `alias`, `section`, `image_position`, `description`, `published`, `ordering`, `access`, `count`, `params`)
VALUES
  (1, 0, 'Local news', '', 'local-news', '1', 'left', '', 1, 1, 0, 0, ''),
  (2, 0, 'World news', '', 'world-news', '1', 'left', '', 1, 2, 0, 0, ''),
  (3, 0, 'Essays', '', 'essays', '2', 'left', '', 1, 1, 0, 0, ''),
  (4, 0, 'Reviews', '', 'reviews', '2', 'left', '', 1, 2, 0, 0, ''),
  (5, 0, 'Before 2010', '', 'before-2010', '3', 'left', '', 0, 1, 0, 0, '');

INSERT INTO `jos_users`
  (`id`, `name`, `username`, `email`, `password`, `usertype`, `block`, `sendEmail`, `gid`, `registerDate`, `lastvisitDate`, `activation`, `params`)
VALUES
  (62, 'Administrator', 'admin', 'admin@example.com', 'not-a-real-hash', 'Super Administrator', 0, 1, 25, '2009-01-01 00:00:00', '0000-00-00 00:00:00', '', ''),
  (63, 'Editor', 'editor', 'editor@example.com', 'not-a-real-hash', 'Editor', 0, 0, 20, '2009-02-01 00:00:00', '0000-00-00 00:00:00', '', ''),
  (64, 'Author', 'author', 'author@example.com', 'not-a-real-hash', 'Author', 0, 0, 19, '2009-03-01 00:00:00', '0000-00-00 00:00:00', '', '');
