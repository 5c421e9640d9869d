-- Demo rows of a Joomla 3.10 or later site (either schema): the asset tree, content categories
-- as a tree (one trashed) beside a category of another component, and three users (one
-- blocked), the usual view levels and one content language (one more unpublished). `#__` stands
-- for the table prefix.

INSERT INTO `#__assets` (`id`, `parent_id`, `lft`, `rgt`, `level`, `name`, `title`, `rules`) VALUES
(1, 0, 0, 15, 0, 'root.1', 'Root Asset', '{}'),
(2, 1, 1, 10, 1, 'com_content', 'com_content', '{}'),
(3, 2, 2, 3, 2, 'com_content.category.2', 'Uncategorised', '{}'),
(4, 2, 4, 7, 2, 'com_content.category.8', 'News', '{}'),
(5, 4, 5, 6, 3, 'com_content.category.9', 'Local', '{}'),
(6, 1, 11, 14, 1, 'com_banners', 'com_banners', '{}'),
(7, 6, 12, 13, 2, 'com_banners.category.10', 'Banners', '{}'),
(8, 2, 8, 9, 2, 'com_content.category.11', 'Old news', '{}');

INSERT INTO `#__categories` (`id`, `asset_id`, `parent_id`, `lft`, `rgt`, `level`, `path`, `extension`, `title`, `alias`,
  `description`, `published`, `access`, `params`, `metadata`, `created_user_id`, `created_time`, `modified_time`,
  `language`) VALUES
(1, 0, 0, 0, 11, 0, '', 'system', 'ROOT', 'root', '', 1, 1, '{}', '{}', 42, '2024-01-01 00:00:00', '2024-01-01 00:00:00', '*'),
(2, 3, 1, 1, 2, 1, 'uncategorised', 'com_content', 'Uncategorised', 'uncategorised', '', 1, 1,
  '{"category_layout":"","image":"","workflow_id":"use_default"}', '{}', 42, '2024-01-01 00:00:00', '2024-01-01 00:00:00', '*'),
(8, 4, 1, 3, 6, 1, 'news', 'com_content', 'News', 'news', '', 1, 1, '{"workflow_id":"use_default"}', '{}', 42,
  '2024-01-01 00:00:00', '2024-01-01 00:00:00', '*'),
(9, 5, 8, 4, 5, 2, 'news/local', 'com_content', 'Local', 'local', '', 1, 1, '{"workflow_id":"use_inherit"}', '{}', 42,
  '2024-01-01 00:00:00', '2024-01-01 00:00:00', '*'),
(11, 8, 1, 7, 8, 1, 'old-news', 'com_content', 'Old news', 'old-news', '', -2, 1, '{}', '{}', 42,
  '2024-01-01 00:00:00', '2024-01-01 00:00:00', '*'),
(10, 7, 1, 9, 10, 1, 'banners', 'com_banners', 'Banners', 'banners', '', 1, 1, '{}', '{}', 42,
  '2024-01-01 00:00:00', '2024-01-01 00:00:00', '*');

INSERT INTO `#__users` (`id`, `name`, `username`, `email`, `password`, `block`, `registerDate`, `params`) VALUES
(42, 'Super User', 'admin', 'admin@example.com', '', 0, '2024-01-01 00:00:00', '{}'),
(43, 'Former Writer', 'former', 'former@example.com', '', 1, '2024-01-01 00:00:00', '{}'),
(44, 'Editor', 'editor', 'editor@example.com', '', 0, '2024-01-01 00:00:00', '{}');

INSERT INTO `#__viewlevels` (`id`, `title`, `ordering`, `rules`) VALUES
(1, 'Public', 0, '[1]'), (2, 'Registered', 2, '[6,2,8]'), (3, 'Special', 3, '[6,3,8]'), (5, 'Guest', 1, '[9]'),
(6, 'Super Users', 4, '[8]');

INSERT INTO `#__languages` (`lang_id`, `lang_code`, `title`, `sef`, `published`, `access`, `ordering`) VALUES
(1, 'en-GB', 'English (en-GB)', 'en', 1, 1, 1), (2, 'de-DE', 'Deutsch (DE)', 'de', 0, 1, 2);
